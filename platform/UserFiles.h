// SPDX-License-Identifier: GPL-2.0-or-later
// Where the plug-in keeps files of its own for the user, and writing such a file whole.
#pragma once

#include <cstddef>
#include <filesystem>

namespace kuvaro {

// CT. The folder for files that can be made again (converted audio): $XDG_CACHE_HOME/KUVARO (an absolute
// XDG_CACHE_HOME only; default ~/.cache/KUVARO) on Linux, KUVARO\Cache in the user's local application data
// folder on Windows. Empty when the system names none. The folder need not exist yet.
std::filesystem::path userCacheFolder();

struct FilePiece {
    const void* data;
    std::size_t size;
};

// Any thread. Writes the pieces one after the other into a new temporary file in path's folder (named path,
// a dot and a unique suffix), forces it to the disk and renames it over path: readers, in this process or
// another, see the old file or the whole new one, never a part of it. False, with the temporary file
// removed, when any step fails.
bool replaceFileWhole(const std::filesystem::path& path, const FilePiece* pieces, std::size_t count);

} // namespace kuvaro
