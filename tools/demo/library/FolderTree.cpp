// SPDX-License-Identifier: GPL-2.0-or-later
#include "tools/demo/library/FolderTree.h"

#include "tools/demo/library/LibraryModel.h"

#include <algorithm>
#include <system_error>

namespace kuvaro::demo {
namespace {

namespace fs = std::filesystem;

// Reads a library folder level by level, category folders, then sub-category folders, then files,
// each sorted list coming from entries, which gives an empty list for a folder that cannot be
// opened.
std::vector<std::string> entries(const fs::path& folder, bool folders) {
    std::vector<std::string> names;
    std::error_code code;
    for (const fs::directory_entry& entry : fs::directory_iterator(folder, code)) {
        const std::string name = entry.path().filename().string();
        if (name.empty() || name[0] == '.') {
            continue;
        }
        // Both tests follow symbolic links; an entry whose type cannot be read counts as neither
        // and is skipped.
        if (folders ? entry.is_directory(code) : entry.is_regular_file(code)) {
            names.push_back(name);
        }
    }
    std::sort(names.begin(), names.end(), nameOrderLess);
    return names;
}

} // namespace

std::vector<FolderCategory> scanFolderTree(const fs::path& root) {
    std::vector<FolderCategory> tree;
    for (const std::string& category : entries(root, true)) {
        // The reference stays valid because tree does not grow again until the next category.
        FolderCategory& c = tree.emplace_back(FolderCategory{category, {}});
        for (const std::string& sub : entries(root / category, true)) {
            c.subCategories.push_back({sub, entries(root / category / sub, false)});
        }
    }
    return tree;
}

} // namespace kuvaro::demo
