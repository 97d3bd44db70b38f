// SPDX-License-Identifier: GPL-2.0-or-later
#include "host/SharedLibrary.h"

#include <windows.h>

namespace kuvaro::host {

void* openSharedLibrary(const std::string& path, std::string& error) {
    // LOAD_WITH_ALTERED_SEARCH_PATH: the DLL's own folder, not the host's, is searched for what it links.
    HMODULE library = ::LoadLibraryExA(path.c_str(), nullptr, LOAD_WITH_ALTERED_SEARCH_PATH);
    if (!library) {
        error = "cannot load the library (error " + std::to_string(::GetLastError()) + ")";
    }
    return library;
}

void* findSharedLibrarySymbol(void* library, const char* name) {
    return reinterpret_cast<void*>(::GetProcAddress(static_cast<HMODULE>(library), name));
}

void closeSharedLibrary(void* library) {
    ::FreeLibrary(static_cast<HMODULE>(library));
}

} // namespace kuvaro::host
