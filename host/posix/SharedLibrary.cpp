// SPDX-License-Identifier: GPL-2.0-or-later
#include "host/SharedLibrary.h"

#include <dlfcn.h>

namespace kuvaro::host {

void* openSharedLibrary(const std::string& path, std::string& error) {
    // A path without a slash would make dlopen search the library path instead of opening this file.
    const std::string file = path.find('/') == std::string::npos ? "./" + path : path;
    void* library = ::dlopen(file.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (!library) {
        const char* reason = ::dlerror();
        error = reason ? reason : "cannot load the library";
    }
    return library;
}

void* findSharedLibrarySymbol(void* library, const char* name) {
    return ::dlsym(library, name);
}

void closeSharedLibrary(void* library) {
    ::dlclose(library);
}

} // namespace kuvaro::host
