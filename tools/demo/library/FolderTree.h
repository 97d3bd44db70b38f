// SPDX-License-Identifier: GPL-2.0-or-later
// A library folder as the content tool sees it: category folders, their sub-category folders and the audio
// files in those, each level in case-insensitive name order, hidden entries left out.
#pragma once

#include <filesystem>
#include <string>
#include <vector>

namespace kuvaro::demo {

struct FolderSubCategory {
    std::string name;
    std::vector<std::string> files;
};

struct FolderCategory {
    std::string name;
    std::vector<FolderSubCategory> subCategories;
};

// Empty when the folder cannot be read.
std::vector<FolderCategory> scanFolderTree(const std::filesystem::path& root);

} // namespace kuvaro::demo
