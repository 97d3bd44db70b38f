// SPDX-License-Identifier: GPL-2.0-or-later
#include "formats/vst2/VstMidi.h"

namespace kuvaro {

// Copies MIDI events into the caller's array until the list or the array ends; with next kept
// between calls, 300 MIDI events at a capacity of 256 come out as 256, then 44.
int takeVstMidiMessages(const VstEvents& events, std::int32_t& next, MidiMessage* out, int capacity) {
    int count = 0;
    for (; next < events.numEvents && count < capacity; ++next) {
        const VstEvent* event = events.events[next];
        // Skipped events still advance next but use no capacity.
        if (event == nullptr || event->type != kVstMidiType) {
            continue;
        }
        const auto* midi = reinterpret_cast<const VstMidiEvent*>(event);
        MidiMessage& message = out[count++];
        message.frame = midi->deltaFrames;
        for (int i = 0; i < 3; ++i) {
            message.bytes[i] = static_cast<std::uint8_t>(midi->midiData[i]);
        }
        message.size = 3;
    }
    return count;
}

} // namespace kuvaro
