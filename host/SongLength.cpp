// SPDX-License-Identifier: GPL-2.0-or-later
#include "host/SongLength.h"

#include <cmath>
#include <cstdio>

namespace kuvaro::host {

// Turns a time-ordered song into a frame count, refusing one that is too long before its seconds
// are multiplied by the rate. songFrames rounds its count up and frameAt rounds to the nearest
// frame. clockTime words the durations in the refusal, dropping fractions, so 3725.9 seconds read
// 1:02:05.
std::string clockTime(double seconds) {
    if (!std::isfinite(seconds)) {
        return "for ever";
    }
    const auto whole = static_cast<long long>(std::floor(std::fmin(seconds, 1e15)));
    char text[48];
    std::snprintf(text, sizeof text, "%lld:%02lld:%02lld", whole / 3600, whole / 60 % 60, whole % 60);
    return text;
}

bool songFrames(const std::vector<TimedMidiMessage>& messages, double tailSeconds, double sampleRate,
                double maxSeconds, std::int64_t& frames, std::string& error) {
    frames = 0;
    const double last = messages.empty() ? 0.0 : messages.back().seconds;
    const double seconds = last + tailSeconds;
    const double limit = std::fmin(maxSeconds, kMaxSongSecondsLimit);
    // Compared before anything is multiplied by the rate: the count below then fits.
    if (!(seconds <= limit) || !(sampleRate > 0.0)) {
        // A NaN length ends up here too: its comparison with the limit is false, and the negation
        // turns that into a refusal.
        std::string cause = "the song lasts " + clockTime(seconds);
        if (!messages.empty()) {
            const TimedMidiMessage& final = messages.back();
            const double before = messages.size() > 1 ? messages[messages.size() - 2].seconds : 0.0;
            cause += ": its last event (track " + std::to_string(final.track) + ", tick " +
                     std::to_string(final.tick) + ") comes at " + clockTime(last) + ", " +
                     clockTime(last - before) + " after the one before it";
        }
        error = cause + "; that is longer than the limit of " + clockTime(limit) +
                " (--max-length SECONDS renders longer songs)";
        return false;
    }
    // Rounded up so that a part of a frame still gets a whole one: 1.00001 seconds at 44100 Hz are
    // 44100.441 frames, which gives 44101.
    frames = static_cast<std::int64_t>(std::ceil(seconds * sampleRate));
    return true;
}

std::int64_t frameAt(double seconds, double sampleRate) {
    return std::llround(seconds * sampleRate);
}

} // namespace kuvaro::host
