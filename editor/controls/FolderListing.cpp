// SPDX-License-Identifier: GPL-2.0-or-later
#include "editor/controls/FolderListing.h"

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <system_error>

namespace kuvaro {

namespace {

namespace fs = std::filesystem;

std::string lowered(std::string text) {
    for (char& c : text) {
        // std::tolower is undefined for negative values, which a plain char can have for bytes
        // above 127.
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    }
    return text;
}

bool endsWith(const std::string& text, const std::string& end) {
    // The length is compared first, since the subtraction would wrap round for a text shorter than
    // the ending.
    return text.size() >= end.size() && text.compare(text.size() - end.size(), end.size(), end) == 0;
}

bool isSeparator(char c) {
    return c == '/' || c == '\\';
}

} // namespace

std::vector<FolderEntry> listFolder(const std::string& folder, const std::string& extension) {
    std::vector<FolderEntry> entries;
    std::error_code error;
    // With an error code a failure does not throw: the loop below is skipped, or ends early and
    // keeps the entries found so far.
    fs::directory_iterator it(folder.empty() ? fs::path("/") : fs::path(folder), error);
    const std::string wanted = lowered(extension);
    for (; !error && it != fs::directory_iterator(); it.increment(error)) {
        const std::string name = it->path().filename().string();
        if (name.empty() || name[0] == '.') {
            continue;
        }
        // Kept apart from the loop's error, so one entry that cannot be examined is left out
        // without ending the listing.
        std::error_code kind;
        if (it->is_directory(kind)) {
            entries.push_back({name, true});
        } else if (it->is_regular_file(kind) && endsWith(lowered(name), wanted)) {
            entries.push_back({name, false});
        }
    }
    std::sort(entries.begin(), entries.end(), [](const FolderEntry& a, const FolderEntry& b) {
        if (a.folder != b.folder) {
            return a.folder;
        }
        const std::string la = lowered(a.name);
        const std::string lb = lowered(b.name);
        // Names that differ only in letter case are ordered by their exact characters, which keeps
        // the order the same on every listing.
        return la != lb ? la < lb : a.name < b.name;
    });
    return entries;
}

// Works on the text alone, without asking the file system: "/a/b/" gives "/a", "/a" gives "/", and
// a bare name gives ".". Trailing separators are skipped first, but a lone "/" is kept.
std::string parentFolder(const std::string& path) {
    std::size_t end = path.size();
    while (end > 1 && isSeparator(path[end - 1])) {
        --end;
    }
    std::size_t cut = end;
    while (cut > 0 && !isSeparator(path[cut - 1])) {
        --cut;
    }
    if (cut == 0) {
        return ".";
    }
    while (cut > 1 && isSeparator(path[cut - 1])) {
        --cut;
    }
    return path.substr(0, cut == 1 && isSeparator(path[0]) ? 1 : cut);
}

std::string joinPath(const std::string& folder, const std::string& name) {
    if (folder.empty()) {
        return name;
    }
    // An empty name leaves the folder with a separator at its end, which the chooser uses when
    // saving.
    return isSeparator(folder.back()) ? folder + name : folder + "/" + name;
}

PathVerdict checkTypedPath(const std::string& path, bool save, std::size_t maxLength, std::string& message) {
    message.clear();
    if (path.empty()) {
        message = "Type a file name or choose a file.";
        return PathVerdict::empty;
    }
    if (path.size() > maxLength) {
        message = "The path is longer than " + std::to_string(maxLength) + " characters.";
        return PathVerdict::tooLong;
    }
    std::error_code error;
    // Asked before the save and load cases, because a folder is opened in both. The error code
    // makes a path that cannot be examined count as no folder instead of throwing.
    if (fs::is_directory(path, error)) {
        return PathVerdict::folder;
    }
    if (save) {
        // A trailing separator names a folder, and the test above found none there.
        if (isSeparator(path.back())) {
            message = "The folder " + path + " does not exist.";
            return PathVerdict::unusable;
        }
        const std::string folder = parentFolder(path);
        if (!fs::is_directory(folder, error)) {
            message = "The folder " + folder + " does not exist.";
            return PathVerdict::unusable;
        }
        return PathVerdict::file;
    }
    // Only a regular file is opened to try it: opening a pipe or a device could wait for ever.
    if (!fs::is_regular_file(path, error) || !std::ifstream(path, std::ios::binary)) {
        message = path + " cannot be read.";
        return PathVerdict::unusable;
    }
    return PathVerdict::file;
}

} // namespace kuvaro
