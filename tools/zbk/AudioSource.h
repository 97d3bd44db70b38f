// SPDX-License-Identifier: GPL-2.0-or-later
// A source audio file as a library stores it: one or two channels of 16-bit values at 44100 Hz.
#pragma once

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

namespace kuvaro::zbk {

constexpr int kLibraryRate = 44100;

struct SourceAudio {
    int channels = 0;
    int sourceRate = 0;
    bool converted = false;                        // resampled or reduced to 16 bits
    std::vector<std::vector<std::int16_t>> planes; // one per channel, equal lengths
    std::vector<std::string> warnings; // each naming the file: it ended early, values were not numbers
    std::size_t frames() const { return planes.empty() ? 0 : planes[0].size(); }
};

// Reads WAV, AIFF, FLAC or Ogg through libsndfile. Other rates are converted to 44100 Hz with the best sinc
// converter; sources of more than 16 bits (or float) are reduced to 16 bits with triangular dither from a
// generator seeded by the file's contents, so a build is repeatable. 16-bit sources at 44100 Hz are copied
// exactly. Refuses more than two channels, files without samples, rates the converter cannot bring to 44100
// Hz (a factor of 256 either way) and sources longer than a sample may be, with a message naming the file,
// before anything is sized by them. Values that are not numbers are stored as silence, a file that ends
// before its header says as far as it goes, each with a warning.
bool readSourceAudio(const std::filesystem::path& file, SourceAudio& audio, std::string& error);

} // namespace kuvaro::zbk
