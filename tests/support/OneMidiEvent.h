// SPDX-License-Identifier: GPL-2.0-or-later
// One MIDI message as a host hands it to a plug-in's processEvents: a list of one event. Threads: any thread
// (it only holds the bytes; the list points into the object itself, so it is neither copied nor moved).
#pragma once

#include "vst/VstTypes.h"

#include <cstdint>

namespace kuvaro::test {

class OneMidiEvent {
public:
    OneMidiEvent(int status, int data1, int data2, std::int32_t deltaFrames = 0) {
        event_.type = kVstMidiType;
        event_.byteSize = sizeof event_;
        event_.deltaFrames = deltaFrames;
        event_.midiData[0] = static_cast<char>(status);
        event_.midiData[1] = static_cast<char>(data1);
        event_.midiData[2] = static_cast<char>(data2);
        list_.numEvents = 1;
        list_.events[0] = reinterpret_cast<VstEvent*>(&event_);
    }
    OneMidiEvent(const OneMidiEvent&) = delete;
    OneMidiEvent& operator=(const OneMidiEvent&) = delete;

    VstEvents* list() { return &list_; }

private:
    VstMidiEvent event_{};
    VstEvents list_{};
};

} // namespace kuvaro::test
