// SPDX-License-Identifier: GPL-2.0-or-later
#include "platform/SelectedPaths.h"

#include "vst/VstFileSelect.h"

#include <cstring>

namespace kuvaro {

// Copies the paths that fit into the record's buffer, in their order, and counts them.
int storeSelectedPaths(VstFileSelect& select, const std::vector<std::string>& paths) {
    select.nbReturnPath = 0;
    if (!select.returnPath || select.sizeReturnPath < 2) {
        return 0;
    }
    const std::size_t size = static_cast<std::size_t>(select.sizeReturnPath);
    const bool multiple = select.command == kVstMultipleFilesLoad;
    // The list form needs one more NUL behind the last path.
    const std::size_t reserve = multiple ? 1 : 0;
    std::size_t used = 0;
    int count = 0;
    for (const std::string& path : paths) {
        // An empty path would read as the end of the list, and a NUL inside a path would cut it
        // short.
        if (path.empty() || path.find('\0') != std::string::npos) {
            continue;
        }
        // In the list form with 10 bytes, a first "/a/b" takes 5; a second would need 5 + 5 + 1 =
        // 11, so the list ends before it.
        if (used + path.size() + 1 + reserve > size) {
            break;
        }
        std::memcpy(select.returnPath + used, path.c_str(), path.size() + 1);
        used += path.size() + 1;
        ++count;
        if (!multiple) {
            break;
        }
    }
    if (multiple) {
        select.returnPath[used] = 0;
    } else if (count == 0) {
        select.returnPath[0] = 0;
    }
    select.nbReturnPath = count;
    return count;
}

} // namespace kuvaro
