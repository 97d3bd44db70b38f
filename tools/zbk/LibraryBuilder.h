// SPDX-License-Identifier: GPL-2.0-or-later
// Builds a content file from a scanned source tree.
#pragma once

#include "tools/zbk/SourceScanner.h"

#include <filesystem>
#include <iosfwd>
#include <string>

namespace kuvaro::zbk {

struct BuildOptions {
    bool scramble = false;
    bool force = false;               // replace an existing output whatever it is
    std::ostream* progress = nullptr; // a progress bar for builds of more than a few files
    std::ostream* warnings = nullptr; // where the sources' warnings go
};

// Why an existing file at target (output as the user gave it, target with links followed) must not be
// replaced without --force: it is not a regular file, lies inside the source folder, is read-only, or is not
// a content library. Empty when nothing is there, or an existing library may be replaced.
std::string replaceProblem(const std::filesystem::path& target, const std::string& output,
                           const std::filesystem::path& sourceFolder);

// Reads every sample, lays out the file and writes it whole or not at all (AtomicFile), so a failed or
// stopped build never leaves a half-written library behind; an output that replaceProblem objects to is left
// alone unless options.force. On failure error names the file at fault.
bool buildLibrary(const SourceTree& tree, const std::string& output, const BuildOptions& options,
                  std::string& error);

} // namespace kuvaro::zbk
