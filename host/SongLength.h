// SPDX-License-Identifier: GPL-2.0-or-later
// How long a render lasts: from the start to the last MIDI event, plus the tail, in frames of the render's
// rate. Computed so that no count overflows, and refused past a limit: one delta time in a file of a few
// bytes can ask for days of audio.
// Threads: any thread (pure arithmetic).
#pragma once

#include "host/MidiFile.h"

#include <cstdint>
#include <string>
#include <vector>

namespace kuvaro::host {

// The longest song render takes unless told otherwise: longer than any song, and 30 minutes of all eight
// outputs at 44.1 kHz are already a 2.5 GB file.
inline constexpr double kDefaultMaxSongSeconds = 30 * 60;
// The most the limit may be raised to (a week): every frame count then fits in 64 bits at every rate.
inline constexpr double kMaxSongSecondsLimit = 7 * 24 * 3600;

// The frames to render for messages (in time order, as scheduleMidiSong gives them) with tailSeconds after
// the last one, at sampleRate. False, with error naming the cause (the last event: its track, tick and time,
// and the pause before it), when the song with its tail lasts longer than maxSeconds.
bool songFrames(const std::vector<TimedMidiMessage>& messages, double tailSeconds, double sampleRate,
                double maxSeconds, std::int64_t& frames, std::string& error);

// The frame on which an event at seconds falls; seconds no later than a song that songFrames accepted.
std::int64_t frameAt(double seconds, double sampleRate);

// A duration as H:MM:SS.
std::string clockTime(double seconds);

} // namespace kuvaro::host
