// SPDX-License-Identifier: GPL-2.0-or-later
// The host's time: the input is a run of blocks, each a frame count (2 bytes), the kind of answer (1 byte:
// odd answers with the record, even with null), a note (1 byte, played at the frame in the next 2 bytes) and
// the record's flags (4 bytes), sample position and tempo (8 bytes each, any bit pattern), then rendered. One
// resumed instance with content serves all inputs.
#include "fuzz/FuzzPlugin.h"
#include "fuzz/FuzzTarget.h"

#include <cstring>

namespace {

constexpr std::size_t kBlockBytes = 2 + 1 + 1 + 2 + 4 + 8 + 8;

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    AEffect* effect = kuvaro::fuzz::sharedResumedEffect();
    effect->dispatcher(effect, effMainsChanged, 0, 1, nullptr, 0.0f);
    static VstTimeInfo time;
    static VstMidiEvent note;
    static struct {
        std::int32_t numEvents;
        VstIntPtr reserved;
        VstEvent* events[1];
    } list;
    for (std::size_t at = 0; at + kBlockBytes <= size; at += kBlockBytes) {
        const std::uint8_t* block = data + at;
        const std::int32_t frames = (block[0] | (block[1] << 8)) % 4097;
        time = VstTimeInfo{};
        std::memcpy(&time.flags, block + 6, 4);
        std::memcpy(&time.samplePos, block + 10, 8);
        std::memcpy(&time.tempo, block + 18, 8);
        time.sampleRate = 44100.0;
        kuvaro::fuzz::setHostTime((block[2] & 1) != 0 ? &time : nullptr);
        note = VstMidiEvent{};
        note.type = kVstMidiType;
        note.byteSize = sizeof note;
        note.deltaFrames = block[4] | (block[5] << 8);
        note.midiData[0] = static_cast<char>(block[3] & 0x80 ? 0x80 : 0x90);
        note.midiData[1] = static_cast<char>(36 + (block[3] & 0x7F) % 48);
        note.midiData[2] = 100;
        list.numEvents = 1;
        list.events[0] = reinterpret_cast<VstEvent*>(&note);
        kuvaro::fuzz::renderChecked(effect, reinterpret_cast<VstEvents*>(&list), frames);
    }
    kuvaro::fuzz::setHostTime(nullptr);
    return 0;
}
