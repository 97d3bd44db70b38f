// SPDX-License-Identifier: GPL-2.0-or-later
// Looking into a content file: its tree, a full check, and its samples back as WAV files.
#pragma once

#include <iosfwd>
#include <string>

namespace kuvaro::zbk {

// Each returns the exit status: 0 on success, 1 when the file is refused or damaged.
int listLibrary(const std::string& file, std::ostream& out, std::ostream& err);
// Every check the plug-in's reader makes, the same code reporting each sample whose audio it refuses, and
// that every other sample's audio reads back.
int verifyLibrary(const std::string& file, std::ostream& out, std::ostream& err);
// Writes every sample as a 16-bit WAV file into outDir/<category>/<sub-category>/<name>.wav.
int extractLibrary(const std::string& file, const std::string& outDir, std::ostream& out, std::ostream& err);

// A record name as a file or folder name: no separators, never "." or "..", never empty.
std::string safeFileName(const std::string& name);

} // namespace kuvaro::zbk
