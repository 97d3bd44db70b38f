// SPDX-License-Identifier: GPL-2.0-or-later
#include "tools/demo/song/MidiFileWriter.h"

#include <algorithm>
#include <cmath>
#include <utility>

namespace kuvaro::demo {
namespace {

// Collects timed MIDI events as ready status and data bytes and turns them into a format 1 file.
// The MidiTrack methods only append an absolute tick with its bytes, so calls may come in any tick
// order. chunk() sorts the events and turns ticks into deltas, and midiFile() puts the header
// before the finished chunks.
void appendBigEndian(std::vector<std::uint8_t>& out, std::uint32_t value, int bytes) {
    for (int i = bytes - 1; i >= 0; --i) {
        out.push_back(static_cast<std::uint8_t>(value >> (8 * i)));
    }
}

// Variable-length quantity: seven bits a byte, most significant first, the high bit marking "more follows".
void appendVariableLength(std::vector<std::uint8_t>& out, std::uint32_t value) {
    // Five groups of seven bits are enough for 32 bits. They are collected lowest first and
    // written in reverse: 480 gives 0x60 and 0x03, written as 83 60. The loop runs once even for
    // zero, which becomes the single byte 00.
    std::uint8_t groups[5];
    int count = 0;
    do {
        groups[count++] = static_cast<std::uint8_t>(value & 0x7F);
        value >>= 7;
    } while (value != 0);
    while (count > 1) {
        out.push_back(static_cast<std::uint8_t>(groups[--count] | 0x80));
    }
    out.push_back(groups[0]);
}

} // namespace

void MidiTrack::meta(std::uint32_t tick, std::uint8_t type, const std::vector<std::uint8_t>& data) {
    std::vector<std::uint8_t> bytes = {0xFF, type};
    appendVariableLength(bytes, static_cast<std::uint32_t>(data.size()));
    bytes.insert(bytes.end(), data.begin(), data.end());
    events_.push_back({tick, std::move(bytes)});
}

void MidiTrack::name(std::string_view text) {
    meta(0, 0x03, std::vector<std::uint8_t>(text.begin(), text.end()));
}

void MidiTrack::tempo(std::uint32_t tick, double bpm) {
    std::vector<std::uint8_t> data;
    // The tempo is stored as microseconds per quarter note in three bytes: 100 BPM gives 600000,
    // written as 09 27 C0.
    appendBigEndian(data, static_cast<std::uint32_t>(std::lround(60'000'000.0 / bpm)), 3);
    meta(tick, 0x51, data);
}

void MidiTrack::timeSignature(std::uint32_t tick, int numerator, int denominator) {
    // The file stores the denominator as a power of two, so 4 becomes 2 and 8 becomes 3.
    int power = 0;
    while ((1 << power) < denominator) {
        ++power;
    }
    // 24 MIDI clocks a metronome click, 8 thirty-seconds a quarter.
    meta(tick, 0x58, {static_cast<std::uint8_t>(numerator), static_cast<std::uint8_t>(power), 24, 8});
}

void MidiTrack::noteOn(std::uint32_t tick, int channel, int note, int velocity) {
    // The upper half of the status byte is the kind of event, the lower half the channel. The
    // masks keep the data bytes below 0x80, where a reader would take them for a new status.
    events_.push_back({tick,
                       {static_cast<std::uint8_t>(0x90 | (channel & 0x0F)),
                        static_cast<std::uint8_t>(note & 0x7F), static_cast<std::uint8_t>(velocity & 0x7F)}});
}

void MidiTrack::noteOff(std::uint32_t tick, int channel, int note) {
    events_.push_back(
        {tick,
         {static_cast<std::uint8_t>(0x80 | (channel & 0x0F)), static_cast<std::uint8_t>(note & 0x7F), 64}});
}

std::vector<std::uint8_t> MidiTrack::chunk() const {
    std::vector<Event> sorted = events_;
    // Must be a stable sort: a note-off and a note-on at one tick would otherwise be free to
    // change places, and the new note could be cut at once.
    std::stable_sort(sorted.begin(), sorted.end(),
                     [](const Event& a, const Event& b) { return a.tick < b.tick; });
    std::vector<std::uint8_t> body;
    std::uint32_t last = 0;
    for (const Event& event : sorted) {
        // The sort ensures that the tick is never below the previous one, so this unsigned
        // subtraction cannot wrap.
        appendVariableLength(body, event.tick - last);
        body.insert(body.end(), event.bytes.begin(), event.bytes.end());
        last = event.tick;
    }
    // The end-of-track event follows the last event without a gap. The body is built before the
    // chunk header because the header needs its size.
    appendVariableLength(body, 0);
    body.insert(body.end(), {0xFF, 0x2F, 0x00});

    std::vector<std::uint8_t> out = {'M', 'T', 'r', 'k'};
    appendBigEndian(out, static_cast<std::uint32_t>(body.size()), 4);
    out.insert(out.end(), body.begin(), body.end());
    return out;
}

std::vector<std::uint8_t> midiFile(const std::vector<MidiTrack>& tracks) {
    std::vector<std::uint8_t> out = {'M', 'T', 'h', 'd'};
    // Length of the header data: the three two-byte fields that follow.
    appendBigEndian(out, 6, 4);
    appendBigEndian(out, 1, 2);
    appendBigEndian(out, static_cast<std::uint32_t>(tracks.size()), 2);
    appendBigEndian(out, kTicksPerQuarter, 2);
    for (const MidiTrack& track : tracks) {
        const std::vector<std::uint8_t> chunk = track.chunk();
        out.insert(out.end(), chunk.begin(), chunk.end());
    }
    return out;
}

} // namespace kuvaro::demo
