// SPDX-License-Identifier: GPL-2.0-or-later
// Runs each validator module in a child process with a time limit, so that a plug-in that crashes, hangs or
// trips a sanitizer fails one module and the others still run.
// Threads: CT, the validator's main thread.
#pragma once

#include "host/validator/ValidatorContext.h"

#include <iosfwd>

namespace kuvaro::host {

struct ValidatorModule {
    const char* name;
    void (*run)(ValidatorContext& context);
    int quickSeconds; // time limit with --quick
    int fullSeconds;
};

struct Tally {
    int passed = 0;
    int failed = 0;
    int skipped = 0;
};

// Prints the module's results to out as they arrive and adds them to the tally. Data records ("D") update the
// context for the modules that follow.
void runModule(const ValidatorModule& module, ValidatorContext& context, std::ostream& out, Tally& tally);

// One result line as the user sees it.
void printResult(std::ostream& out, char kind, const std::string& check, const std::string& text);

} // namespace kuvaro::host
