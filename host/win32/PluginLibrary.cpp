// SPDX-License-Identifier: GPL-2.0-or-later
#include "host/PluginLibrary.h"

#include <windows.h>

namespace kuvaro::host {

// Loads a plug-in's DLL, finds its entry function and frees the DLL on request or on destruction.
// An object holds at most one library, as load drops the previous one first; entry_ must not be
// called after that or after unload.
PluginLibrary::~PluginLibrary() {
    unload();
}

bool PluginLibrary::load(const std::string& path) {
    unload();
    // LOAD_WITH_ALTERED_SEARCH_PATH: the DLL's own folder, not the host's, is searched for what it links.
    HMODULE module = ::LoadLibraryExA(path.c_str(), nullptr, LOAD_WITH_ALTERED_SEARCH_PATH);
    if (!module) {
        error_ = "cannot load the library (error " + std::to_string(::GetLastError()) + ")";
        return false;
    }
    handle_ = module;
    // The order is the preference: a DLL exporting both is entered through VSTPluginMain.
    for (const char* name : {"VSTPluginMain", "main"}) {
        if (FARPROC symbol = ::GetProcAddress(module, name)) {
            entry_ = reinterpret_cast<PluginEntry>(reinterpret_cast<void*>(symbol));
            entryName_ = name;
            return true;
        }
    }
    error_ = "the library exports neither VSTPluginMain nor main";
    // unload does not touch error_, so the message survives it.
    unload();
    return false;
}

void PluginLibrary::unload() {
    if (handle_) {
        ::FreeLibrary(static_cast<HMODULE>(handle_));
    }
    handle_ = nullptr;
    entry_ = nullptr;
    entryName_.clear();
}

} // namespace kuvaro::host
