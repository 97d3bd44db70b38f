// SPDX-License-Identifier: GPL-2.0-or-later
// Standard MIDI Files: tracks of timed events written as format 1 with delta times.
#pragma once

#include <cstdint>
#include <string_view>
#include <vector>

namespace kuvaro::demo {

constexpr int kTicksPerQuarter = 480;

class MidiTrack {
public:
    // Events at equal ticks keep the order they were added in.
    void name(std::string_view text);
    void tempo(std::uint32_t tick, double bpm);
    void timeSignature(std::uint32_t tick, int numerator, int denominator);
    void noteOn(std::uint32_t tick, int channel, int note, int velocity);
    void noteOff(std::uint32_t tick, int channel, int note);

    // The track chunk ("MTrk", length, delta-timed events, end of track).
    std::vector<std::uint8_t> chunk() const;

private:
    struct Event {
        std::uint32_t tick;
        std::vector<std::uint8_t> bytes;
    };
    void meta(std::uint32_t tick, std::uint8_t type, const std::vector<std::uint8_t>& data);
    std::vector<Event> events_;
};

// Header chunk ("MThd", format 1, track count, ticks per quarter) and the track chunks.
std::vector<std::uint8_t> midiFile(const std::vector<MidiTrack>& tracks);

} // namespace kuvaro::demo
