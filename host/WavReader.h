// SPDX-License-Identifier: GPL-2.0-or-later
// Reads a WAV file of 32-bit float frames, as WavWriter writes them (and other programs, with any chunks
// between the format and the data). CT.
#pragma once

#include <string>
#include <vector>

namespace kuvaro::host {

struct WavAudio {
    int sampleRate = 0;
    int channels = 0;
    std::vector<float> samples; // interleaved

    std::size_t frames() const {
        return channels > 0 ? samples.size() / static_cast<std::size_t>(channels) : 0;
    }
};

// False, with the reason in `error`, when the file is not a float WAV file.
bool readWav(const std::string& path, WavAudio& audio, std::string& error);

} // namespace kuvaro::host
