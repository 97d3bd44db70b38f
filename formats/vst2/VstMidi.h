// SPDX-License-Identifier: GPL-2.0-or-later
// A VST 2 host's event list as the engine's timed MIDI messages, taken a batch at a time into storage of the
// caller's (no allocation: RT).
#pragma once

#include "record/MidiMessage.h"
#include "vst/VstTypes.h"

#include <cstdint>

namespace kuvaro {

// How many messages one batch of processEvents holds on the audio thread's stack.
inline constexpr int kVstMidiBatch = 256;

// RT. From event `next` of the list on, converts the MIDI events (each as three bytes at its deltaFrames)
// into out, at most capacity of them, skipping null entries and events of other types; returns how many it
// wrote and moves next past the events it read.
int takeVstMidiMessages(const VstEvents& events, std::int32_t& next, MidiMessage* out, int capacity);

} // namespace kuvaro
