// SPDX-License-Identifier: GPL-2.0-or-later
// What every validator module gets: the options, the reporter for its results, and what earlier modules
// found out about the plug-in.
// Threads: CT, the module's own thread.
#pragma once

#include <cstdint>
#include <random>
#include <string>
#include <vector>

namespace kuvaro::host {

struct ValidateOptions {
    std::string pluginPath;
    std::string contentDir; // empty: the plug-in is pointed at an empty folder
    std::uint64_t seed = 0;
    bool quick = false;
    // Not on the command line; the validator's own tests narrow and shorten runs with them.
    std::vector<std::string> modules; // the modules to run besides the probe; empty: all
    double timeScale = 1.0;           // scales every module's time limit
};

// Sends one module's results to the validator's main process, one record per line, so that a module that
// crashes or hangs still leaves behind everything it reported before. Host thread only.
class CheckReporter {
public:
    explicit CheckReporter(int fd) : fd_(fd) {}

    void begin(const std::string& check);
    void pass(const std::string& check, const std::string& detail);
    void fail(const std::string& check, const std::string& reason);
    void skip(const std::string& check, const std::string& reason);
    void info(const std::string& check, const std::string& text);
    void data(const std::string& key, const std::string& value);
    // PASS or FAIL with the same text; returns ok.
    bool verdict(const std::string& check, bool ok, const std::string& text);

private:
    void send(char kind, const std::string& name, const std::string& text);
    int fd_;
};

struct ValidatorContext {
    ValidateOptions options;
    CheckReporter* report = nullptr;
    // Notes 36..83 that made sound in the probe; empty when nothing sounds (no content, for one).
    std::vector<int> soundingNotes;
    std::string display;   // the X display the validator was started with, for the editor checks
    bool created = true;   // the probe could create the plug-in
    std::string runFolder; // the run's temporary folder: settings, and each module's error output

    bool quick() const { return options.quick; }
    bool hasSound() const { return !soundingNotes.empty(); }
    // The notes that sound, or all of 36..83 when none does (the checks still drive every slot).
    std::vector<int> notesToPlay() const;
    // An independent random stream per module, so that one module's draws do not depend on another's.
    std::mt19937_64 random(const char* module) const;
};

} // namespace kuvaro::host
