// SPDX-License-Identifier: GPL-2.0-or-later
#include "platform/LibraryFolder.h"

#include <cstring>
#include <windows.h>

namespace kuvaro {

// Finds the module that contains this very function by its address and cuts the module's file name
// after the last separator. The text is emptied first, so every failure leaves it empty. The
// module's reference count is left alone, so there is nothing to release.
bool libraryFolder(char* text, std::size_t size) {
    text[0] = 0;
    HMODULE module = nullptr;
    if (!GetModuleHandleExA(GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS |
                                GET_MODULE_HANDLE_EX_FLAG_UNCHANGED_REFCOUNT,
                            reinterpret_cast<LPCSTR>(&libraryFolder), &module)) {
        return false;
    }
    char path[MAX_PATH];
    const DWORD length = GetModuleFileNameA(module, path, sizeof path);
    // A length equal to the buffer size means the name was cut.
    if (length == 0 || length >= sizeof path) {
        return false;
    }
    char* separator = std::strrchr(path, '\\');
    if (char* slash = std::strrchr(path, '/'); slash && (!separator || slash > separator)) {
        separator = slash;
    }
    if (!separator || static_cast<std::size_t>(separator - path) + 1 >= size) {
        return false;
    }
    separator[1] = 0;
    std::memcpy(text, path, static_cast<std::size_t>(separator - path) + 2);
    return true;
}

} // namespace kuvaro
