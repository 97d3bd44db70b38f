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
// Writes every sample as a 16-bit WAV file into outDir/<category>/<sub-category>/<name>.wav, each whole or
// not at all. Unless force, nothing is written when any of those files exists already or a folder on the
// way below outDir is a symbolic link: the user's own recordings there stay as they are, and nothing is
// written through a link to elsewhere.
int extractLibrary(const std::string& file, const std::string& outDir, bool force, std::ostream& out,
                   std::ostream& err);

// A record name as a file or folder name: no separators, never "." or "..", never empty.
std::string safeFileName(const std::string& name);

// Text from a library (a record name, a path made of them) as it may go to a terminal: control characters
// (C0, DEL, C1) and bytes that are not UTF-8 as \xNN, a backslash as two, everything else as it is.
std::string printableText(const std::string& text);

} // namespace kuvaro::zbk
