// SPDX-License-Identifier: GPL-2.0-or-later
#include "host/HostedPlugin.h"

#include <cstring>

namespace kuvaro::host {

// Drives one effect through the record its entry point returned. effect_ stays set only for a
// record that passed the checks in create, and dispatch answers 0 while it is null. The destructor
// body runs before library_ is destroyed, so effClose reaches the plug-in while its code is still
// loaded.
HostedPlugin::~HostedPlugin() {
    destroy();
}

bool HostedPlugin::create(const std::string& path, audioMasterCallback callback) {
    // The old instance must close first, because load unloads its library.
    destroy();
    if (!library_.load(path)) {
        error_ = "cannot load " + path + ": " + library_.error();
        return false;
    }
    effect_ = library_.entry()(callback);
    if (!effect_) {
        error_ = "the plug-in's entry point " + library_.entryName() + " returned no effect";
        return false;
    }
    if (effect_->magic != kEffectMagic || !effect_->dispatcher) {
        error_ = "the plug-in's entry point returned a record that is not a VST 2 effect";
        // Cleared without effClose, so destroy never calls through a rejected record.
        effect_ = nullptr;
        return false;
    }
    return true;
}

void HostedPlugin::destroy() {
    if (effect_) {
        effect_->dispatcher(effect_, effClose, 0, 0, nullptr, 0.0f);
        effect_ = nullptr;
    }
}

VstIntPtr HostedPlugin::dispatch(std::int32_t opcode, std::int32_t index, VstIntPtr value, void* ptr,
                                 float opt) const {
    return effect_ ? effect_->dispatcher(effect_, opcode, index, value, ptr, opt) : 0;
}

std::string HostedPlugin::text(std::int32_t opcode, std::int32_t index) const {
    // Generous room: plug-ins do not always keep to the published limits.
    char buffer[512] = {};
    dispatch(opcode, index, 0, buffer);
    // Ends the string even if the plug-in filled the whole buffer.
    buffer[sizeof buffer - 1] = 0;
    return buffer;
}

std::int32_t HostedPlugin::canDo(const char* text) const {
    return static_cast<std::int32_t>(dispatch(effCanDo, 0, 0, const_cast<char*>(text)));
}

} // namespace kuvaro::host
