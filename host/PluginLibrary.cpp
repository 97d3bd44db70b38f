// SPDX-License-Identifier: GPL-2.0-or-later
#include "host/PluginLibrary.h"

#include "host/SharedLibrary.h"

namespace kuvaro::host {

// Opens a shared library and looks up its plug-in entry point; a failed load ends with no library
// open.
PluginLibrary::~PluginLibrary() {
    unload();
}

bool PluginLibrary::load(const std::string& path) {
    unload();
    handle_ = openSharedLibrary(path, error_);
    if (!handle_) {
        return false;
    }
    // Order matters: a library that exports both names is entered through VSTPluginMain.
    for (const char* name : {"VSTPluginMain", "main"}) {
        if (void* symbol = findSharedLibrarySymbol(handle_, name)) {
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
        closeSharedLibrary(handle_);
    }
    handle_ = nullptr;
    // Cleared with the handle, so no pointer into the closed library remains.
    entry_ = nullptr;
    entryName_.clear();
}

} // namespace kuvaro::host
