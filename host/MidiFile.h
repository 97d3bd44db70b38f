// SPDX-License-Identifier: GPL-2.0-or-later
// Standard MIDI Files (formats 0, 1 and 2): reading into tracks of timed events, and turning the tempo map
// into seconds.
// Threads: any thread (pure reading of bytes).
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace kuvaro::host {

struct MidiEvent {
    std::uint64_t tick = 0;  // absolute, in the file's ticks
    std::uint8_t status = 0; // channel message status byte (0x80..0xEF), or 0xFF for a meta event
    std::uint8_t data1 = 0;  // channel messages: first data byte; meta events: the meta type
    std::uint8_t data2 = 0;  // channel messages with two data bytes
    std::uint32_t tempo = 0; // tempo meta events: microseconds per quarter note
};

struct MidiTrack {
    std::vector<MidiEvent> events; // in file order, ticks non-decreasing
};

struct MidiSong {
    int format = 0;
    // Ticks per quarter note, or for SMPTE timing (negative in the file) ticks per second.
    int ticksPerQuarter = 480;
    double smpteTicksPerSecond = 0.0; // non-zero for SMPTE timing
    std::vector<MidiTrack> tracks;
};

// One channel message placed in time, with where it comes from.
struct TimedMidiMessage {
    double seconds = 0.0;
    std::uint8_t bytes[3] = {0, 0, 0};
    int track = 0;
    std::uint64_t tick = 0;
};

// Most events a file may hold (channel messages and tempo changes of all tracks together): far more than any
// song has, and it bounds what a file costs in memory to a few tens of megabytes beside its bytes.
inline constexpr std::size_t kMaxMidiEvents = std::size_t{1} << 20;

// Reads a whole file's bytes. On failure (a damaged file, more than kMaxMidiEvents events) returns false and
// error says what is wrong and where.
bool readMidiFile(const std::vector<unsigned char>& bytes, MidiSong& song, std::string& error);
bool readMidiFile(const std::string& path, MidiSong& song, std::string& error);

// A tempo from `seconds` on, in quarter notes per minute.
struct TempoChange {
    double seconds = 0.0;
    double bpm = 120.0;
};

// The song's tempo map from the Set Tempo events of all its tracks, in time order and starting at 0 s: 120
// BPM until a file's first tempo event, and throughout a file without one.
std::vector<TempoChange> songTempoMap(const MidiSong& song);

// The tempo of a map from songTempoMap at a time in seconds.
double tempoAt(const std::vector<TempoChange>& map, double seconds);

// The quarter notes from the song's start to a time in seconds, through a map from songTempoMap.
double beatsAt(const std::vector<TempoChange>& map, double seconds);

// All channel messages of all tracks, merged in time order (ties keep track order), with tempo changes from
// any track applied from their tick on. A file without tempo events runs at 120 BPM.
std::vector<TimedMidiMessage> scheduleMidiSong(const MidiSong& song);

} // namespace kuvaro::host
