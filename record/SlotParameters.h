// SPDX-License-Identifier: GPL-2.0-or-later
// Names and defaults of a slot's 15 parameters, and the index and names of the switch after them. Constants,
// and a writer for the program record: CT, under the audio guard as every change of selections and their
// defaults.
#pragma once

#include "record/Program.h"

namespace kuvaro {

// The short names the host sees after the slot number ("%02d:%s").
inline constexpr const char* kSlotParamNames[kParamsPerSlot] = {
    "Start", "End",   "Attac", "Volum", "Relea", "PbMde", "Rever", "FltAc",
    "FltTp", "FltSl", "Cutof", "Reson", "Lock",  "Quant", "Outpu",
};

// The full names, for hosts that show more than the short ones ("Slot %02d %s").
inline constexpr const char* kSlotParamFullNames[kParamsPerSlot] = {
    "Start",       "End",          "Attack", "Volume",    "Release", "Playback Mode", "Reverse", "Filter On",
    "Filter Type", "Filter Slope", "Cutoff", "Resonance", "Lock",    "Quantize",      "Output",
};

// The global "Host tempo" switch after the slots' parameters (instrument/HostTempo.h), the count of
// parameters a host sees, and the switch's name where a host has room for it and in VST 2's eight characters.
inline constexpr std::int32_t kHostTempoParameter = kParameterCount;
inline constexpr std::int32_t kHostParameterCount = kParameterCount + 1;
inline constexpr const char* kHostTempoName = "Host tempo";
inline constexpr const char* kHostTempoShortName = "HostTemp";

// Written for the first 14 parameters whenever a slot gets a selection (also the empty one); Outpu is kept.
constexpr int kDefaultedParams = 14;
inline constexpr float kSlotDefaults[kDefaultedParams] = {
    0.0f, 1.0f, 0.0f, 0.8f, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f, 1.0f, 0.0f, 0.0f, 5.0f / 7.0f,
};

// The texts of the editor's menus for the menu parameters, in entry order. The quantize menu's "-" is a
// separator, not a choice: its seven choices are "off" and the six grids.
inline constexpr const char* kQuantizeEntries[] = {"off", "-", "1 bar", "1/2", "1/4", "1/8", "1/16", "1/32"};
inline constexpr const char* kFilterTypeEntries[] = {"low", "high", "band", "notch"};
inline constexpr const char* kSlopeEntries[] = {"12db", "24db"};
inline constexpr const char* kOutputEntries[] = {"1+2", "3+4", "5+6", "7+8"};

inline void writeSlotDefaults(Program& program, int slot) {
    for (int p = 0; p < kDefaultedParams; ++p) {
        program.setParam(slot, static_cast<SlotParam>(p), kSlotDefaults[p]);
    }
}

} // namespace kuvaro
