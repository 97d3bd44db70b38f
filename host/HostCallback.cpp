// SPDX-License-Identifier: GPL-2.0-or-later
#include "host/HostCallback.h"

#include <cstdio>
#include <cstring>

namespace kuvaro::host {

// Answers plug-ins from a single record shared by the whole process, created on the first call to
// hostState. The host sets the rate, block size and transport in it; hostCallback reads those and
// records the plug-in's notifications there. The calling effect is ignored, so several instances
// share the same counters and answers.
HostState& hostState() {
    static HostState state;
    return state;
}

VstIntPtr VSTCALLBACK hostCallback(AEffect*, std::int32_t opcode, std::int32_t index, VstIntPtr, void* ptr,
                                   float) {
    HostState& state = hostState();
    switch (opcode) {
    case audioMasterVersion:
        // VST 2.4.
        return 2400;
    case audioMasterAutomate:
        // Relaxed is enough for a count by itself, but it does not tie the count to the index
        // stored next.
        state.automations.fetch_add(1, std::memory_order_relaxed);
        state.lastAutomatedIndex.store(index, std::memory_order_relaxed);
        return 0;
    case audioMasterWantMidi:
        state.wantMidi.store(1, std::memory_order_relaxed);
        return 1;
    case audioMasterUpdateDisplay:
        state.displayUpdates.fetch_add(1, std::memory_order_relaxed);
        return 1;
    case audioMasterGetTime:
        // Acquire makes the timeInfo written before a release store of transport visible to the
        // thread that sees it set.
        return state.transport.load(std::memory_order_acquire) ? reinterpret_cast<VstIntPtr>(&state.timeInfo)
                                                               : 0;
    case audioMasterGetSampleRate:
        return static_cast<VstIntPtr>(state.sampleRate);
    case audioMasterGetBlockSize:
        return state.blockSize;
    case audioMasterGetCurrentProcessLevel:
        // The render command renders offline, faster than real time.
        return state.transport.load(std::memory_order_acquire) ? kVstProcessLevelOffline : 0;
    case audioMasterGetVendorString:
        if (ptr) {
            // Writes at most 64 bytes including the terminator, so the plug-in's buffer must hold
            // that many.
            std::snprintf(static_cast<char*>(ptr), 64, "KUVARO developers");
        }
        return 1;
    case audioMasterGetProductString:
        if (ptr) {
            std::snprintf(static_cast<char*>(ptr), 64, "kuvaro-host");
        }
        return 1;
    case audioMasterGetVendorVersion:
        return 1;
    case audioMasterCanDo: {
        static constexpr const char* kCanDo[] = {"sendVstEvents", "sendVstMidiEvent", "sendVstTimeInfo",
                                                 "sizeWindow"};
        for (const char* known : kCanDo) {
            // The match is exact, case included; a null or unknown string gets 0.
            if (ptr && std::strcmp(static_cast<const char*>(ptr), known) == 0) {
                return 1;
            }
        }
        return 0;
    }
    default:
        return 0;
    }
}

} // namespace kuvaro::host
