// SPDX-License-Identifier: GPL-2.0-or-later
// A file to choose, as the instrument asks for one: of the platform's dialog (NativeFileDialog.h) or of a
// host's own selector (record/InstrumentHost.h). The caller's record and the helpers that read and fill it.
// Threads: CT, on the caller's own record; fileTypesOf any thread.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

namespace kuvaro {

struct FileChoice {
    const char* title = nullptr; // never null when the instrument asks
    // Pairs of a name and an extension, each followed by '|' ("KUVARO programs|fxp|"); null for all files.
    const char* filter = nullptr;
    const char* folder = nullptr; // where the dialog opens; null or empty for the default folder
    bool save = false;
    bool multiple = false;  // several files to load (never with save)
    bool directory = false; // a folder, not a file (never with save or multiple)
    // Receives the chosen path; with multiple, every chosen path, each ending in a NUL, with one more NUL
    // at the end.
    char* result = nullptr;
    std::size_t resultSize = 0; // at least 2
};

// One file type of a filter: its name and its extension, "*" for every file.
struct FileType {
    std::string name;
    std::string extension;
};

// The most file types one choice offers.
inline constexpr std::size_t kMaxFileTypes = 16;

// The filter's file types, one per pair up to the first pair without an extension, at most kMaxFileTypes;
// without any, the one type "all" ("*").
std::vector<FileType> fileTypesOf(const char* filter);

// Writes the paths into the choice's result: with multiple, one after the other, each ending in a NUL,
// with one more NUL at the end; otherwise the first path alone. A path that does not fit is left out rather
// than cut, so a caller never sees a truncated path. Returns the number of paths written.
int storeSelectedPaths(const FileChoice& choice, const std::vector<std::string>& paths);

} // namespace kuvaro
