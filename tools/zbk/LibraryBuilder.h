// SPDX-License-Identifier: GPL-2.0-or-later
// Builds a content file from a scanned source tree.
#pragma once

#include "tools/zbk/SourceScanner.h"

#include <iosfwd>
#include <string>

namespace kuvaro::zbk {

struct BuildOptions {
    bool scramble = false;
    std::ostream* progress = nullptr; // a progress bar for builds of more than a few files
};

// Reads every sample, lays out the file and writes it through a temporary file that is renamed at the end,
// so a failed build never leaves a half-written library behind. On failure error names the file at fault.
bool buildLibrary(const SourceTree& tree, const std::string& output, const BuildOptions& options,
                  std::string& error);

} // namespace kuvaro::zbk
