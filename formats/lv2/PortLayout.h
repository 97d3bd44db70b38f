// SPDX-License-Identifier: GPL-2.0-or-later
// The LV2 plug-in's ports, in index order: the event input, the eight audio outputs, one control input per
// parameter (the slots' and the Host tempo switch), then the free-wheeling input the host sets while it
// renders offline. Ports added at the end move no other port. Also the URIs the bundle, the plug-in, its UI
// and our test host share. Constants: any thread.
#pragma once

#include "record/SlotParameters.h"

#include <cstdint>

namespace kuvaro::lv2 {

inline constexpr const char* kPluginUri = "urn:halvo:kuvaro";
inline constexpr const char* kUiUri = "urn:halvo:kuvaro#ui";
// The state's properties: the program record as the VST 2 chunk carries it (atom:Chunk), and its name
// (atom:String) for hosts that show it.
inline constexpr const char* kProgramKeyUri = "urn:halvo:kuvaro#program";
inline constexpr const char* kProgramNameKeyUri = "urn:halvo:kuvaro#programName";

inline constexpr const char* kPluginBinary = "kuvaro-lv2.so";
inline constexpr const char* kUiBinary = "kuvaro-lv2-ui.so";

inline constexpr std::uint32_t kEventPort = 0;
inline constexpr std::uint32_t kFirstAudioPort = 1;
inline constexpr std::uint32_t kAudioPortCount = 8;
inline constexpr std::uint32_t kFirstControlPort = kFirstAudioPort + kAudioPortCount;
inline constexpr std::uint32_t kControlPortCount = kHostParameterCount;
inline constexpr std::uint32_t kFreeWheelingPort = kFirstControlPort + kControlPortCount;

constexpr std::uint32_t controlPortOf(std::int32_t parameter) {
    return kFirstControlPort + static_cast<std::uint32_t>(parameter);
}

} // namespace kuvaro::lv2
