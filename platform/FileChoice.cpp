// SPDX-License-Identifier: GPL-2.0-or-later
#include "platform/FileChoice.h"

#include <cstring>

namespace kuvaro {

// Splits a filter text into name and extension pairs before a dialog opens, and packs the chosen
// paths into the caller's buffer after it closes. The two functions share no state. Both
// platforms' dialogs call them, so the filter rules and the result layout are the same on each.
std::vector<FileType> fileTypesOf(const char* filter) {
    std::vector<FileType> types;
    if (filter) {
        const std::string text = filter;
        std::size_t start = 0;
        while (types.size() < kMaxFileTypes) {
            const std::size_t nameEnd = text.find('|', start);
            if (nameEnd == std::string::npos) {
                break;
            }
            const std::size_t extensionEnd = text.find('|', nameEnd + 1);
            std::string extension = text.substr(
                nameEnd + 1, (extensionEnd == std::string::npos ? text.size() : extensionEnd) - nameEnd - 1);
            // An empty extension ends the list. "KUVARO programs|fxp|" gives one pair, then start
            // is 20, the text's length, and the next search finds no '|'.
            if (extension.empty()) {
                break;
            }
            types.push_back({text.substr(start, nameEnd - start), std::move(extension)});
            if (extensionEnd == std::string::npos) {
                break;
            }
            start = extensionEnd + 1;
        }
    }
    if (types.empty()) {
        types.push_back({"all", "*"});
    }
    return types;
}

int storeSelectedPaths(const FileChoice& choice, const std::vector<std::string>& paths) {
    if (!choice.result || choice.resultSize < 2) {
        return 0;
    }
    const std::size_t size = choice.resultSize;
    // The list form needs one more NUL behind the last path.
    const std::size_t reserve = choice.multiple ? 1 : 0;
    std::size_t used = 0;
    int count = 0;
    for (const std::string& path : paths) {
        if (path.empty() || path.find('\0') != std::string::npos) {
            continue;
        }
        // Keeps used + reserve <= size, so the closing NUL below has room. With multiple and size
        // 10, "/a/b" takes 5 bytes; a second such path would need 5 + 5 + 1 = 11 and ends the
        // list.
        if (used + path.size() + 1 + reserve > size) {
            break;
        }
        std::memcpy(choice.result + used, path.c_str(), path.size() + 1);
        used += path.size() + 1;
        ++count;
        if (!choice.multiple) {
            break;
        }
    }
    if (choice.multiple) {
        choice.result[used] = 0;
    } else if (count == 0) {
        choice.result[0] = 0;
    }
    return count;
}

} // namespace kuvaro
