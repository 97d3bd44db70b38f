// SPDX-License-Identifier: GPL-2.0-or-later
// A plug-in's shared library, loaded the way hosts load it, and its entry point.
// Threads: CT, the host's main thread.
#pragma once

#include "vst/VstTypes.h"

#include <string>

namespace kuvaro::host {

using PluginEntry = AEffect*(VSTCALLBACK*)(audioMasterCallback);

class PluginLibrary {
public:
    PluginLibrary() = default;
    ~PluginLibrary();
    PluginLibrary(const PluginLibrary&) = delete;
    PluginLibrary& operator=(const PluginLibrary&) = delete;

    // Loads the library and finds "VSTPluginMain", else "main". On failure error() says why.
    bool load(const std::string& path);
    void unload();
    PluginEntry entry() const { return entry_; }
    const std::string& entryName() const { return entryName_; }
    const std::string& error() const { return error_; }

private:
    void* handle_ = nullptr;
    PluginEntry entry_ = nullptr;
    std::string entryName_;
    std::string error_;
};

} // namespace kuvaro::host
