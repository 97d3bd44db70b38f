// SPDX-License-Identifier: GPL-2.0-or-later
// What our host answers when a plug-in calls it.
// Threads: the plug-in may call it on any thread, its audio thread included: the answers come from atomics
// and from the rate and block size, which the host sets before it creates a plug-in.
#pragma once

#include "vst/VstTypes.h"

#include <atomic>
#include <cstdint>

namespace kuvaro::host {

struct HostState {
    float sampleRate = 44100.0f;
    std::int32_t blockSize = 512;
    std::atomic<std::int32_t> automations{0};
    std::atomic<std::int32_t> lastAutomatedIndex{-1};
    std::atomic<std::int32_t> displayUpdates{0};
    std::atomic<std::int32_t> wantMidi{0};
    // While transport is set, audioMasterGetTime answers with timeInfo (the render command's playing song,
    // written before each block on the thread that renders); otherwise it answers null.
    std::atomic<bool> transport{false};
    VstTimeInfo timeInfo{};
};

// The one host state that hostCallback answers from.
HostState& hostState();

VstIntPtr VSTCALLBACK hostCallback(AEffect* effect, std::int32_t opcode, std::int32_t index, VstIntPtr value,
                                   void* ptr, float opt);

} // namespace kuvaro::host
