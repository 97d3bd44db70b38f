// SPDX-License-Identifier: GPL-2.0-or-later
#include "platform/LibraryFolder.h"

#include <climits>
#include <cstdlib>
#include <cstring>
#include <dlfcn.h>

namespace kuvaro {

bool libraryFolder(char* text, std::size_t size) {
    text[0] = 0;
    Dl_info info{};
    if (::dladdr(reinterpret_cast<const void*>(&libraryFolder), &info) == 0 || !info.dli_fname ||
        !std::strchr(info.dli_fname, '/')) {
        return false; // a bare name was searched for along a path: its folder is not known
    }
    // The name as the host loaded it may be relative to the current folder of that moment.
    char path[PATH_MAX];
    if (!::realpath(info.dli_fname, path)) {
        return false;
    }
    const std::size_t length = static_cast<std::size_t>(std::strrchr(path, '/') - path) + 1;
    if (length >= size) {
        return false;
    }
    std::memcpy(text, path, length);
    text[length] = 0;
    return true;
}

} // namespace kuvaro
