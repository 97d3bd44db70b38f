// SPDX-License-Identifier: GPL-2.0-or-later
#include "host/PluginLibrary.h"

#include <dlfcn.h>

namespace kuvaro::host {

PluginLibrary::~PluginLibrary() {
    unload();
}

bool PluginLibrary::load(const std::string& path) {
    unload();
    // A path without a slash would make dlopen search the library path instead of opening this file.
    const std::string file = path.find('/') == std::string::npos ? "./" + path : path;
    handle_ = ::dlopen(file.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (!handle_) {
        const char* reason = ::dlerror();
        error_ = reason ? reason : "cannot load the library";
        return false;
    }
    for (const char* name : {"VSTPluginMain", "main"}) {
        if (void* symbol = ::dlsym(handle_, name)) {
            entry_ = reinterpret_cast<PluginEntry>(symbol);
            entryName_ = name;
            return true;
        }
    }
    error_ = "the library exports neither VSTPluginMain nor main";
    unload();
    return false;
}

void PluginLibrary::unload() {
    if (handle_) {
        ::dlclose(handle_);
    }
    handle_ = nullptr;
    entry_ = nullptr;
    entryName_.clear();
}

} // namespace kuvaro::host
