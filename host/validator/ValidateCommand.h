// SPDX-License-Identifier: GPL-2.0-or-later
// Threads: CT, the validator's main thread.
#pragma once

#include "host/validator/ModuleRunner.h"
#include "host/validator/ValidatorContext.h"

#include <iosfwd>
#include <string>

namespace kuvaro::host {

// `kuvaro-host validate PLUGIN [--content DIR] [--seed N] [--quick]`: drives the plug-in only through its
// entry point and AEffect record, prints one line per check and a summary. Returns 0 when every check passed.
// The plug-in's settings go to a temporary folder for the run, so the user's own settings stay untouched.
int runValidate(const ValidateOptions& options, std::ostream& out, std::ostream& err);

// The module of that name, or null.
const ValidatorModule* findValidatorModule(const std::string& name);

} // namespace kuvaro::host
