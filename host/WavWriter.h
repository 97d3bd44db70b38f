// SPDX-License-Identifier: GPL-2.0-or-later
// A WAV file of 32-bit float frames (format 3, any channel count), written as they come: the header's sizes
// are filled in by close(), and past the 4 GiB that RIFF's sizes hold the file becomes its 64-bit successor,
// RF64. The host's own writer, so that every build of the host, the Windows one too, writes the same files.
// CT.
#pragma once

#include <cstdint>
#include <cstdio>
#include <string>

namespace kuvaro::host {

class WavWriter {
public:
    WavWriter() = default;
    ~WavWriter();
    WavWriter(const WavWriter&) = delete;
    WavWriter& operator=(const WavWriter&) = delete;

    bool open(const std::string& path, int sampleRate, int channels);
    // `frames` interleaved frames of the channel count given to open().
    bool write(const float* interleaved, std::int64_t frames);
    // Completes the header; false when anything could not be written.
    bool close();

    // Whether `dataBytes` of audio make the file an RF64 one.
    static bool needsRf64(std::uint64_t dataBytes);

private:
    std::FILE* file_ = nullptr;
    int channels_ = 0;
    std::uint64_t dataBytes_ = 0;
    long dataSizeAt_ = 0;
    bool ok_ = false;
};

} // namespace kuvaro::host
