// SPDX-License-Identifier: GPL-2.0-or-later
#include "host/validator/ModuleRunner.h"

#include "host/validator/ModuleProcess.h"

#include <algorithm>
#include <cctype>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <deque>
#include <exception>
#include <fstream>
#include <ostream>
#include <sstream>

namespace kuvaro::host {
namespace {

struct ModuleProgress {
    std::string lastBegun; // the check a crash or hang is blamed on
    // Starts true so that a process that dies before its first check is blamed on the module by
    // name.
    bool lastFinished = true;
};

void applyRecord(const std::string& line, ValidatorContext& context, std::ostream& out, Tally& tally,
                 ModuleProgress& progress) {
    // A record is kind, tab, name, tab, text. In "P\tmidi.flood\tok" the tabs are at 1 and 12, so
    // the name is the 10 characters from 2. Further tabs belong to the text, and a line with fewer
    // than two tabs is dropped.
    const std::size_t first = line.find('\t');
    const std::size_t second = first == std::string::npos ? std::string::npos : line.find('\t', first + 1);
    if (line.size() < 1 || second == std::string::npos) {
        return;
    }
    const char kind = line[0];
    const std::string name = line.substr(first + 1, second - first - 1);
    const std::string text = line.substr(second + 1);
    switch (kind) {
    case 'B':
        progress.lastBegun = name;
        progress.lastFinished = false;
        return;
    // The module runs in another process, so what it learns reaches this context only through
    // these records. A list such as "48 60 72" replaces the earlier one. Nothing is printed or
    // counted.
    case 'D':
        if (name == "created") {
            context.created = text == "1";
        } else if (name == "sounding-notes") {
            context.soundingNotes.clear();
            std::istringstream notes(text);
            for (int note; notes >> note;) {
                context.soundingNotes.push_back(note);
            }
        }
        return;
    case 'P':
        ++tally.passed;
        break;
    case 'F':
        ++tally.failed;
        break;
    case 'S':
        ++tally.skipped;
        break;
    // Other kinds are printed as INFO and not counted.
    default:
        break;
    }
    // Only a result with the name last begun closes that check; a skip reported without a begin
    // leaves the progress as it was.
    if (name == progress.lastBegun) {
        progress.lastFinished = true;
    }
    printResult(out, kind, name, text);
}

std::string blamed(const ValidatorModule& module, const ModuleProgress& progress) {
    return progress.lastFinished || progress.lastBegun.empty() ? std::string(module.name)
                                                               : progress.lastBegun;
}

std::string errorFile(const ValidatorModule& module, const ValidatorContext& context) {
    return context.runFolder + "/" + module.name + ".stderr";
}

// A module's error output, shown when it crashed or ended badly: a sanitizer's report is there. The plug-in's
// trace lines ("[s.mmm] ...") are left out, and only the last lines are kept.
void printErrorOutput(std::ostream& out, const std::string& path) {
    std::ifstream in(path);
    std::deque<std::string> lines;
    for (std::string line; std::getline(in, line);) {
        // "[0.123] loaded" is dropped, while "[heap] full" stays because no digit follows the
        // bracket. A file that cannot be opened simply yields no lines.
        const bool trace = line.size() > 2 && line[0] == '[' && line.find("] ") != std::string::npos &&
                           std::isdigit(static_cast<unsigned char>(line[1]));
        if (!trace) {
            lines.push_back(line);
            if (lines.size() > 80) {
                lines.pop_front();
            }
        }
    }
    for (const std::string& line : lines) {
        out << "      | " << line << "\n";
    }
    out.flush();
}

} // namespace

void printResult(std::ostream& out, char kind, const std::string& check, const std::string& text) {
    const char* label = kind == 'P' ? "PASS" : kind == 'F' ? "FAIL" : kind == 'S' ? "SKIP" : "INFO";
    std::string name = check;
    // Only pads: a name longer than 30 characters is printed whole and pushes its text to the
    // right.
    if (name.size() < 30) {
        name.resize(30, ' ');
    }
    out << label << "  " << name << "  " << text << "\n";
    out.flush();
}

int runModuleBody(const ValidatorModule& module, ValidatorContext& context, int fd) {
    CheckReporter reporter(fd);
    // The reporter lives on this stack frame, so context.report must not be used once this
    // function has returned.
    context.report = &reporter;
    try {
        module.run(context);
    } catch (const std::exception& error) {
        // The failure travels as a record under the module's name, so the process can still end
        // with status 0.
        reporter.fail(module.name, std::string("the validator itself failed: ") + error.what());
    }
    return 0;
}

void runModule(const ValidatorModule& module, ValidatorContext& context, std::ostream& out, Tally& tally) {
    // Both flushes must come before start(): a forked child inherits unwritten buffers and could
    // write the same text a second time.
    out.flush();
    std::fflush(nullptr);
    ModuleProcess process;
    std::string error;
    if (!process.start(module, context, errorFile(module, context), error)) {
        ++tally.failed;
        printResult(out, 'F', module.name, error);
        return;
    }
    // Rounded down, but at least one second: 30 s scaled by 1.5 gives 45, while 30 s scaled by
    // 0.01 would give 0 and becomes 1.
    const int limit =
        std::max(1, static_cast<int>((context.quick() ? module.quickSeconds : module.fullSeconds) *
                                     context.options.timeScale));
    // One deadline covers the whole module, reading and exit included. The steady clock keeps it
    // unaffected by changes to the system time.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(limit);
    const auto left = [&deadline] {
        return static_cast<int>(std::max<long long>(0, std::chrono::duration_cast<std::chrono::milliseconds>(
                                                           deadline - std::chrono::steady_clock::now())
                                                           .count()));
    };
    ModuleProgress progress;
    std::string pending;
    bool timedOut = false;
    for (;;) {
        // Checked on each turn, so that a module that keeps sending output cannot run past its
        // limit.
        if (left() == 0) {
            timedOut = true;
            break;
        }
        char buffer[4096];
        const long n = process.read(buffer, sizeof buffer, left());
        if (n < 0) {
            timedOut = true;
            break;
        }
        if (n == 0) {
            break;
        }
        // A read can end in the middle of a record. The rest waits in `pending` for its newline,
        // and an unfinished last line is never applied.
        pending.append(buffer, static_cast<std::size_t>(n));
        for (std::size_t end; (end = pending.find('\n')) != std::string::npos;) {
            applyRecord(pending.substr(0, end), context, out, tally, progress);
            pending.erase(0, end + 1);
        }
    }
    // The pipe may close before the process ends (or the process may hang in its exit): the deadline holds.
    if (!timedOut && !process.wait(left())) {
        timedOut = true;
    }
    if (timedOut) {
        // The return below skips the crash and status checks, so a killed process is counted as
        // one failure.
        process.kill();
        ++tally.failed;
        printResult(out, 'F', blamed(module, progress),
                    "no answer within " + std::to_string(limit) + " s: the plug-in hangs or is far too slow");
        printErrorOutput(out, errorFile(module, context));
        return;
    }
    // At most one of these cases is counted. The last one catches a process that ended with status
    // 0 in the middle of a check, for instance through a call to exit(0).
    if (process.crashed()) {
        ++tally.failed;
        printResult(out, 'F', blamed(module, progress), "the process crashed with " + process.crash());
    } else if (process.exitCode() != 0) {
        ++tally.failed;
        printResult(out, 'F', blamed(module, progress),
                    "the process ended with status " + std::to_string(process.exitCode()) +
                        " (a sanitizer's report, if any, follows)");
    } else if (!progress.lastFinished) {
        ++tally.failed;
        printResult(out, 'F', progress.lastBegun, "the check ended without a result");
    }
    if (process.crashed() || process.exitCode() != 0) {
        printErrorOutput(out, errorFile(module, context));
    }
}

} // namespace kuvaro::host
