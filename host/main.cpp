// SPDX-License-Identifier: GPL-2.0-or-later
// kuvaro-host: a command-line VST 2 host for the instrument.
#include "host/CompareCommand.h"
#include "host/InfoCommand.h"
#include "host/RenderCommand.h"
#include "host/validator/ModuleProcess.h"
#include "host/validator/ValidateCommand.h"

#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <iostream>
#include <string>
#include <unistd.h>

namespace {

// Dispatches on the first argument: each branch of main reads its own command's arguments, fills
// an options object or plain variables, and returns the status of the function that does the work.
// Arguments are checked before that function is called, and a line that is refused ends in the
// usage text on standard error with status 2. The helper below returns the status it is given, so
// a branch can print the text and leave in one statement.
int usage(std::ostream& out, int status) {
    out << "usage: kuvaro-host info PLUGIN [--json]\n"
           "       kuvaro-host render PLUGIN --midi SONG.mid --out OUT.wav [--rate HZ] [--block N]\n"
           "                          [--program FILE.fxp | --chunk FILE] [--content DIR] [--outputs 8|mix]\n"
           "                          [--tail SECONDS] [--max-length SECONDS] [--tempo BPM]\n"
           "       kuvaro-host validate PLUGIN [--content DIR] [--seed N] [--quick]\n"
           "       kuvaro-host compare REFERENCE.wav OTHER.wav [--within DBFS | --onsets]\n"
           "  info    load PLUGIN and print what it reports to a host\n"
           "  render  play a MIDI file through PLUGIN and write its outputs to a WAV file\n"
           "          (rate 44100, block 512, all 8 outputs and a 2 s tail unless given; songs longer than\n"
           "          30 minutes with their tail are refused unless --max-length allows them); the plug-in\n"
           "          sees the transport playing at the song's tempo map (120 BPM without), or at --tempo\n"
           "  validate  drive PLUGIN as hosts do: one PASS/FAIL line per check, a summary, status 1 on a\n"
           "          failure (--content DIR: a content folder, else an empty one; --seed N repeats a run's\n"
           "          random parts; --quick: the shorter run for CI)\n"
           "  compare two renders of one song: the same samples within 1 ULP, with --within every sample\n"
           "          within that level in dBFS (-80: 0.0001), or with --onsets the same attacks within\n"
           "          20 ms; status 1 when they differ\n";
    return status;
}

} // namespace

int main(int argc, char** argv) {
    if (argc < 2) {
        return usage(std::cerr, 2);
    }
    const std::string command = argv[1];
    if (command == "--help" || command == "-h" || command == "help") {
        return usage(std::cout, 0);
    }
    if (command == "info") {
        std::string plugin;
        bool json = false;
        for (int i = 2; i < argc; ++i) {
            if (std::strcmp(argv[i], "--json") == 0) {
                json = true;
            } else if (plugin.empty()) {
                // The first argument that is not --json becomes the path, so the flag may stand
                // before or after it; a second path is refused below.
                plugin = argv[i];
            } else {
                std::cerr << "kuvaro-host: unexpected argument " << argv[i] << "\n";
                return usage(std::cerr, 2);
            }
        }
        if (plugin.empty()) {
            return usage(std::cerr, 2);
        }
        return kuvaro::host::runInfo(plugin, json, std::cout, std::cerr);
    }
    if (command == "render") {
        kuvaro::host::RenderOptions options;
        std::string error;
        if (!kuvaro::host::parseRenderOptions(argc - 2, argv + 2, options, error)) {
            std::cerr << "kuvaro-host render: " << error << "\n";
            return usage(std::cerr, 2);
        }
        // A progress line redraws itself, which only a terminal shows as intended.
        options.progress = ::isatty(STDERR_FILENO) ? &std::cerr : nullptr;
        return kuvaro::host::runRender(options, std::cout, std::cerr);
    }
    if (command == "compare") {
        kuvaro::host::CompareRule rule;
        // Options start at index 4 because 2 and 3 are the two files. With fewer arguments the
        // loop does not run, and the argc test after it returns before argv[2] and argv[3] are
        // used.
        for (int i = 4; i < argc; ++i) {
            const std::string argument = argv[i];
            if (argument == "--onsets") {
                rule.onsets = true;
            } else if (argument == "--within" && i + 1 < argc) {
                char* end = nullptr;
                rule.withinDbfs = std::strtod(argv[++i], &end);
                rule.byLevel = true;
                // Three ways to be wrong: "abc" leaves end at the start, "-80dB" leaves it at the
                // d, and "inf" or "nan" parse to the end but are not finite.
                if (end == argv[i] || *end != '\0' || !std::isfinite(rule.withinDbfs)) {
                    std::cerr << "kuvaro-host compare: --within takes a level in dBFS, such as -80\n";
                    return usage(std::cerr, 2);
                }
            } else {
                return usage(std::cerr, 2);
            }
        }
        // The two rules exclude each other, whichever order they were given in.
        if (argc < 4 || (rule.onsets && rule.byLevel)) {
            return usage(std::cerr, 2);
        }
        return kuvaro::host::runCompare(argv[2], argv[3], rule, std::cout, std::cerr);
    }
    // A command that the usage text does not list. It takes the arguments after its name unchecked
    // by main, and its result becomes the exit status.
    if (command == "validate-module") {
        return kuvaro::host::moduleChildMain(argc - 2, argv + 2);
    }
    if (command == "validate") {
        kuvaro::host::ValidateOptions options;
        // The default seed is the clock in whole seconds, so runs normally differ; --seed replaces
        // it below.
        options.seed = static_cast<std::uint64_t>(std::time(nullptr));
        for (int i = 2; i < argc; ++i) {
            const std::string argument = argv[i];
            if (argument == "--quick") {
                options.quick = true;
            } else if ((argument == "--content" || argument == "--seed") && i + 1 < argc) {
                // Reached only when a value follows. A trailing --content or --seed falls through
                // to the last branch and is reported as unexpected, since the path branch refuses
                // anything that starts with two dashes.
                const std::string value = argv[++i];
                if (argument == "--content") {
                    options.contentDir = value;
                    // Skips the number parsing below, which is for --seed alone.
                    continue;
                }
                char* end = nullptr;
                options.seed = std::strtoull(value.c_str(), &end, 10);
                // The empty test is needed on its own: for an empty value end points at the
                // terminator, which would look like a fully parsed number. "12x" fails because end
                // stops at the x.
                if (value.empty() || *end != 0) {
                    std::cerr << "kuvaro-host: --seed needs a whole number, not " << value << "\n";
                    return usage(std::cerr, 2);
                }
            } else if (options.pluginPath.empty() && argument.rfind("--", 0) != 0) {
                // rfind with position 0 matches only at the front, so a mistyped option is
                // reported instead of being taken for the plug-in's path, while a path with dashes
                // further in is accepted.
                options.pluginPath = argument;
            } else {
                std::cerr << "kuvaro-host: unexpected argument " << argument << "\n";
                return usage(std::cerr, 2);
            }
        }
        if (options.pluginPath.empty()) {
            return usage(std::cerr, 2);
        }
        return kuvaro::host::runValidate(options, std::cout, std::cerr);
    }
    std::cerr << "kuvaro-host: unknown command " << command << "\n";
    return usage(std::cerr, 2);
}
