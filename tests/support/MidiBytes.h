// SPDX-License-Identifier: GPL-2.0-or-later
// Standard MIDI files built byte by byte, for the tests that read or render them. Threads: any thread.
#pragma once

#include <cstdint>
#include <initializer_list>
#include <vector>

namespace kuvaro::test {

using MidiBytes = std::vector<unsigned char>;

inline void appendBytes(MidiBytes& out, std::initializer_list<int> bytes) {
    for (const int b : bytes) {
        out.push_back(static_cast<unsigned char>(b));
    }
}

inline void appendBigEndian32(MidiBytes& out, std::uint32_t value) {
    appendBytes(out,
                {int(value >> 24) & 255, int(value >> 16) & 255, int(value >> 8) & 255, int(value) & 255});
}

// A delta time as the file writes it: seven bits a byte, most significant first, the high bit on all but
// the last.
inline void appendDelta(MidiBytes& out, std::uint32_t ticks) {
    int shift = 0;
    while (shift < 28 && (ticks >> (shift + 7)) != 0) {
        shift += 7;
    }
    for (; shift > 0; shift -= 7) {
        out.push_back(static_cast<unsigned char>(((ticks >> shift) & 0x7F) | 0x80));
    }
    out.push_back(static_cast<unsigned char>(ticks & 0x7F));
}

// The header chunk; division is ticks a quarter, or frames a second and ticks a frame as the file holds it.
inline MidiBytes midiHeader(int format, int tracks, int division) {
    MidiBytes out = {'M', 'T', 'h', 'd'};
    appendBigEndian32(out, 6);
    appendBytes(
        out, {format >> 8, format & 255, tracks >> 8, tracks & 255, (division >> 8) & 255, division & 255});
    return out;
}

inline void appendTrack(MidiBytes& out, const MidiBytes& body) {
    appendBytes(out, {'M', 'T', 'r', 'k'});
    appendBigEndian32(out, static_cast<std::uint32_t>(body.size()));
    out.insert(out.end(), body.begin(), body.end());
}

// A format 0 file of one track.
inline MidiBytes midiSong(int division, const MidiBytes& track) {
    MidiBytes file = midiHeader(0, 1, division);
    appendTrack(file, track);
    return file;
}

} // namespace kuvaro::test
