// SPDX-License-Identifier: GPL-2.0-or-later
#include "host/WavReader.h"

#include "host/FileBytes.h"

#include <cstdint>
#include <cstring>

namespace kuvaro::host {
namespace {

// Loads a WAV file whole and walks its chunks from byte 12 until it reaches the audio. The format
// has to come first, as a data chunk met before it is stepped over like an unknown one. audio may
// already hold a channel count and rate when the result is false.
constexpr std::size_t kLargestFile = std::size_t{1} << 30;

// Least significant byte first: 44 AC gives 0xAC44, which is 44100. The caller must make sure that
// all size bytes lie within the file.
std::uint32_t little(const std::vector<unsigned char>& bytes, std::size_t at, int size) {
    std::uint32_t value = 0;
    for (int i = size - 1; i >= 0; --i) {
        value = (value << 8) | bytes[at + static_cast<std::size_t>(i)];
    }
    return value;
}

} // namespace

bool readWav(const std::string& path, WavAudio& audio, std::string& error) {
    std::vector<unsigned char> bytes;
    if (!readWholeFile(path, kLargestFile, bytes, error)) {
        return false;
    }
    if (bytes.size() < 12 || std::memcmp(bytes.data(), "RIFF", 4) != 0 ||
        std::memcmp(&bytes[8], "WAVE", 4) != 0) {
        error = path + " is not a WAV file";
        return false;
    }
    bool haveFormat = false;
    for (std::size_t at = 12; at + 8 <= bytes.size();) {
        const std::uint32_t size = little(bytes, at + 4, 4);
        const std::size_t body = at + 8;
        if (size > bytes.size() - body) {
            break;
        }
        if (std::memcmp(&bytes[at], "fmt ", 4) == 0 && size >= 16) {
            std::uint32_t format = little(bytes, body, 2);
            // The extensible layout names the real format in the first bytes of its sub-format.
            if (format == 0xFFFE && size >= 40) {
                format = little(bytes, body + 24, 2);
            }
            audio.channels = static_cast<int>(little(bytes, body + 2, 2));
            audio.sampleRate = static_cast<int>(little(bytes, body + 4, 4));
            const std::uint32_t bits = little(bytes, body + 14, 2);
            if (format != 3 || bits != 32 || audio.channels < 1) {
                error = path + " does not hold 32-bit float frames";
                return false;
            }
            haveFormat = true;
        } else if (std::memcmp(&bytes[at], "data", 4) == 0 && haveFormat) {
            // Bytes that do not fill a float are dropped, so a size of 10 gives 2 samples.
            audio.samples.resize(size / sizeof(float));
            std::memcpy(audio.samples.data(), &bytes[body], audio.samples.size() * sizeof(float));
            return true;
        }
        // Chunks are padded to an even length and size leaves the pad byte out: a body of 5 bytes
        // advances by 6.
        at = body + size + (size & 1);
    }
    error = path + " has no float format and data";
    return false;
}

} // namespace kuvaro::host
