// SPDX-License-Identifier: GPL-2.0-or-later
// The render command's song length: the input's first four bytes choose the rate, the tail and the length
// limit, the rest is a MIDI file. A song the computation accepts has a frame count within the limit, and
// every one of its events falls inside it; one it refuses says why. Counts never overflow (the sanitizers
// watch the conversions).
#include "fuzz/FuzzTarget.h"
#include "host/MidiFile.h"
#include "host/SongLength.h"

#include <cmath>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size < 4) {
        return 0;
    }
    static constexpr double kRates[] = {44100, 48000, 96000, 8000, 384000, 22050, 192000, 11025};
    static constexpr double kLimits[] = {kuvaro::host::kDefaultMaxSongSeconds, 1,     60,  3600,
                                         kuvaro::host::kMaxSongSecondsLimit,   1e300, 0.5, 86400};
    const double rate = kRates[data[0] % 8];
    const double tail = data[1] * (600.0 / 255.0);
    const double limit = kLimits[data[2] % 8];
    const std::vector<unsigned char> bytes(data + 4, data + size);
    kuvaro::host::MidiSong song;
    std::string error;
    if (!kuvaro::host::readMidiFile(bytes, song, error)) {
        return 0;
    }
    const std::vector<kuvaro::host::TimedMidiMessage> messages = kuvaro::host::scheduleMidiSong(song);
    std::int64_t frames = -1;
    if (!kuvaro::host::songFrames(messages, tail, rate, limit, frames, error)) {
        if (frames != 0 || error.find("--max-length") == std::string::npos) {
            std::abort();
        }
        return 0;
    }
    const double longest = std::fmin(limit, kuvaro::host::kMaxSongSecondsLimit) * rate;
    if (frames < 0 || static_cast<double>(frames) > std::ceil(longest) || !error.empty()) {
        std::abort();
    }
    for (const kuvaro::host::TimedMidiMessage& message : messages) {
        const std::int64_t at = kuvaro::host::frameAt(message.seconds, rate);
        if (at < 0 || at > frames) {
            std::abort();
        }
    }
    return 0;
}
