// SPDX-License-Identifier: GPL-2.0-or-later
// What the editor's own file chooser shows and accepts: a folder's sub-folders and the files with one
// extension, and the check of a typed path before anything is loaded or saved. Standard C++ (the file
// system library). CT.
#pragma once

#include <string>
#include <vector>

namespace kuvaro {

struct FolderEntry {
    std::string name;
    bool folder = false;
};

// The sub-folders of `folder` (by name, letter case ignored), then its files that end in `extension`
// (".fxp", any letter case), by name; hidden entries (a leading '.') are left out. Empty when the folder
// cannot be read.
std::vector<FolderEntry> listFolder(const std::string& folder, const std::string& extension);

// The folder a path names, or the folder it lies in (without a trailing separator, "/" for the root).
std::string parentFolder(const std::string& path);
// `folder` and `name` joined with one separator.
std::string joinPath(const std::string& folder, const std::string& name);

enum class PathVerdict {
    file,     // usable: a readable file to load, or a name in an existing folder to save
    folder,   // a folder: the chooser opens it
    empty,    // nothing typed
    tooLong,  // longer than the limit
    unusable, // a file that cannot be read (load) or a folder that does not exist (save)
};

// The verdict on a typed path, and in `message` what the user is told for the last three.
PathVerdict checkTypedPath(const std::string& path, bool save, std::size_t maxLength, std::string& message);

} // namespace kuvaro
