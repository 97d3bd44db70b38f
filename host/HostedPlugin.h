// SPDX-License-Identifier: GPL-2.0-or-later
// One plug-in instance as our host drives it: loaded, created through its entry point, and spoken to only
// through its AEffect record.
// Threads: each operation runs on the thread that calls it, as a host's calls do: the audio ones (RT for the
// plug-in) on the rendering thread, the rest (CT) on the creating one or another.
#pragma once

#include "host/PluginLibrary.h"
#include "vst/VstTypes.h"

#include <cstdint>
#include <string>

namespace kuvaro::host {

class HostedPlugin {
public:
    HostedPlugin() = default;
    ~HostedPlugin();
    HostedPlugin(const HostedPlugin&) = delete;
    HostedPlugin& operator=(const HostedPlugin&) = delete;

    // Loads the library and creates the instance; error() says why when it fails.
    bool create(const std::string& path, audioMasterCallback callback);
    // effClose, which also frees the instance; the library stays loaded until destruction.
    void destroy();

    AEffect* effect() const { return effect_; }
    const std::string& error() const { return error_; }
    const std::string& entryName() const { return library_.entryName(); }

    VstIntPtr dispatch(std::int32_t opcode, std::int32_t index = 0, VstIntPtr value = 0, void* ptr = nullptr,
                       float opt = 0.0f) const;
    std::string text(std::int32_t opcode, std::int32_t index = 0) const; // the plug-in writes a string
    std::int32_t canDo(const char* text) const;

    void open() const { dispatch(effOpen); }
    void setSampleRate(float rate) const { dispatch(effSetSampleRate, 0, 0, nullptr, rate); }
    void setBlockSize(std::int32_t frames) const { dispatch(effSetBlockSize, 0, frames); }
    void resume() const { dispatch(effMainsChanged, 0, 1); }
    void suspend() const { dispatch(effMainsChanged, 0, 0); }

private:
    PluginLibrary library_;
    AEffect* effect_ = nullptr;
    std::string error_;
};

} // namespace kuvaro::host
