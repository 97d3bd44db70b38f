// SPDX-License-Identifier: GPL-2.0-or-later
#include "host/validator/ValidateCommand.h"

#include "host/Environment.h"
#include "host/validator/ModuleRunner.h"
#include "host/validator/ValidatorModules.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <ostream>
#include <random>
#include <string>

namespace kuvaro::host {
namespace {

// Modules in the order a host meets a plug-in: a scan first, then ever harder use.
constexpr ValidatorModule kModules[] = {
    {"scan", runScanChecks, 60, 120},
    {"probe", runProbeChecks, 120, 300},
    {"lifecycle", runLifecycleChecks, 180, 600},
    {"rates", runRateAndBlockChecks, 180, 600},
    {"params", runParameterChecks, 300, 900},
    {"state", runStateChecks, 300, 900},
    {"midi", runMidiChecks, 180, 600},
    {"threads", runThreadChecks, 180, 600},
    {"loadcycles", runLoadCycleChecks, 300, 900},
    {"denormal", runDenormalChecks, 180, 600},
    {"locale", runLocaleChecks, 180, 600},
    {"realtime", runRealtimeChecks, 300, 900},
};

// The probe runs whatever the list says, because later modules depend on what it records in the
// shared context: which notes sound and whether the plug-in could be created. With modules set to
// {"midi"}, the probe and midi run and the other ten are passed over.
bool selected(const ValidateOptions& options, const std::string& name) {
    return options.modules.empty() || name == "probe" ||
           std::find(options.modules.begin(), options.modules.end(), name) != options.modules.end();
}

// A new folder of the run's own under the system's temporary folder, or empty.
std::string makeRunFolder() {
    std::error_code failed;
    // The error_code overload reports a missing or unusable temporary folder through failed
    // instead of throwing, and the caller then sees an empty name.
    const std::filesystem::path base = std::filesystem::temp_directory_path(failed);
    if (failed) {
        return {};
    }
    std::random_device entropy;
    static constexpr char kLetters[] = "abcdefghijklmnopqrstuvwxyz0123456789";
    for (int attempt = 0; attempt < 100; ++attempt) {
        std::string name = "kuvaro-validate-";
        for (int i = 0; i < 8; ++i) {
            // sizeof counts the terminating null, so the divisor is 37 - 1 = 36 and the index
            // stays in 0..35, never picking the null.
            name += kLetters[entropy() % (sizeof kLetters - 1)];
        }
        const std::filesystem::path folder = base / name;
        // create_directory returns false for a name that already exists, so true means this run
        // made the folder itself and may later delete it whole. A taken name or an error just
        // leads to the next of the 100 attempts.
        if (std::filesystem::create_directory(folder, failed) && !failed) {
            std::filesystem::permissions(folder, std::filesystem::perms::owner_all,
                                         std::filesystem::perm_options::replace, failed);
            return folder.string();
        }
    }
    return {};
}

} // namespace

// The pointer leads into the static table, so it stays valid for the whole program and must not be
// freed. The name has to match exactly.
const ValidatorModule* findValidatorModule(const std::string& name) {
    for (const ValidatorModule& module : kModules) {
        if (name == module.name) {
            return &module;
        }
    }
    return nullptr;
}

// Returns 2 when the run cannot begin, before any module has started, 1 when at least one check
// failed, and 0 otherwise; skipped checks do not count as failures.
int runValidate(const ValidateOptions& options, std::ostream& out, std::ostream& err) {
    std::error_code failed;
    if (!std::filesystem::is_regular_file(options.pluginPath, failed)) {
        err << "kuvaro-host: no plug-in file " << options.pluginPath << "\n";
        return 2;
    }
    if (!options.contentDir.empty() && !std::filesystem::is_directory(options.contentDir)) {
        err << "kuvaro-host: no content folder " << options.contentDir << "\n";
        return 2;
    }
    const std::string runFolder = makeRunFolder();
    if (runFolder.empty()) {
        err << "kuvaro-host: cannot create a temporary folder for the run\n";
        return 2;
    }
    const std::string config = runFolder + "/config";
    // The trailing slash is part of the name so that this default already has the form the content
    // path is brought to below.
    const std::string emptyContent = runFolder + "/no-content/";
    std::filesystem::create_directories(config);
    std::filesystem::create_directories(emptyContent);
    // Never empty at this point, which back() relies on. A given "/a/b" becomes "/a/b/".
    std::string content = options.contentDir.empty() ? emptyContent : options.contentDir;
    if (content.back() != '/') {
        content += '/';
    }

    // One context serves the whole loop, which is how a finding of the probe reaches the modules
    // after it.
    ValidatorContext context;
    context.options = options;
    context.runFolder = runFolder;
    // Has to be read before DISPLAY is cleared below; without the variable, display stays empty.
    if (const char* display = std::getenv("DISPLAY")) {
        context.display = display;
    }
    {
        EnvironmentOverride environment;
        environment.set("XDG_CONFIG_HOME", config.c_str());
        environment.set("KUVARO_CONTENT_PATH", content.c_str());
        // Without a display a plug-in that cannot find its content shows no box or dialog that would wait
        // for a user; the editor checks bring the display back.
        environment.set("DISPLAY", nullptr);
        environment.set("WAYLAND_DISPLAY", nullptr);

        out << "kuvaro-host validate " << options.pluginPath << "\n"
            << "  seed " << options.seed << (options.quick ? ", quick" : ", full")
            << ", content: " << (options.contentDir.empty() ? "none (an empty folder)" : options.contentDir)
            << "\n";
        // A steady clock keeps the elapsed time right even if the system time is changed during
        // the run.
        const auto start = std::chrono::steady_clock::now();
        Tally tally;
        for (const ValidatorModule& module : kModules) {
            if (!selected(options, module.name)) {
                continue;
            }
            runModule(module, context, out, tally);
            // The flag starts out true, so the loop goes on until a module's run clears it. The
            // break still leads to the summary, which counts what was checked so far.
            if (!context.created) {
                out << "The plug-in could not be created, so nothing else was checked.\n";
                break;
            }
        }
        const double seconds =
            std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        char elapsed[32];
        std::snprintf(elapsed, sizeof elapsed, "%.1f", seconds);
        out << "summary: " << tally.passed << " passed, " << tally.failed << " failed, " << tally.skipped
            << " skipped in " << elapsed << " s (seed " << options.seed << ")\n";
        out.flush();
        // A folder that cannot be removed neither throws nor changes the exit status, which
        // depends on the checks alone.
        std::error_code ignored;
        std::filesystem::remove_all(runFolder, ignored);
        return tally.failed == 0 ? 0 : 1;
    }
}

} // namespace kuvaro::host
