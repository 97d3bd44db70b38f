// SPDX-License-Identifier: GPL-2.0-or-later
// MIDI event intake: the input is a run of blocks, each a frame count (2 bytes), an event count (1 byte) and
// that many raw 32-byte events, handed to processEvents and then rendered. One resumed instance with content
// serves all inputs, as a host's instance meets one stream after another.
#include "fuzz/FuzzPlugin.h"
#include "fuzz/FuzzTarget.h"

#include <cstring>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    AEffect* effect = kuvaro::fuzz::sharedResumedEffect();
    // Each input starts from silent voices.
    effect->dispatcher(effect, effMainsChanged, 0, 1, nullptr, 0.0f);
    static VstEvent events[255];
    static struct {
        std::int32_t numEvents;
        VstIntPtr reserved;
        VstEvent* events[255];
    } list;
    std::size_t at = 0;
    while (at + 3 <= size) {
        const std::int32_t frames = (data[at] | (data[at + 1] << 8)) % 4097;
        const int count = data[at + 2];
        at += 3;
        int n = 0;
        for (; n < count && at + sizeof(VstEvent) <= size; ++n, at += sizeof(VstEvent)) {
            std::memcpy(&events[n], data + at, sizeof(VstEvent));
            // A SysEx record is larger than 32 bytes and carries a pointer; hosts hand over real ones only.
            if (events[n].type == kVstSysExType) {
                events[n].type = kVstMidiType;
            }
            list.events[n] = &events[n];
        }
        list.numEvents = n;
        kuvaro::fuzz::renderChecked(effect, reinterpret_cast<VstEvents*>(&list), frames);
    }
    return 0;
}
