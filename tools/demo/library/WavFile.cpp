// SPDX-License-Identifier: GPL-2.0-or-later
#include "tools/demo/library/WavFile.h"

#include <sndfile.h>

namespace kuvaro::demo {

// Moves a RenderedSample to and from disk through libsndfile. Each function opens and closes its
// own handle, so no state passes between calls. The counts handed to libsndfile are frames, not
// single values.
bool writeWav(const std::filesystem::path& file, const RenderedSample& sample, std::string& error) {
    SF_INFO info{};
    info.samplerate = sample.rate;
    info.channels = sample.channels;
    info.format = SF_FORMAT_WAV | SF_FORMAT_PCM_16;
    SNDFILE* out = sf_open(file.string().c_str(), SFM_WRITE, &info);
    if (!out) {
        error = "cannot write " + file.string() + ": " + sf_strerror(nullptr);
        return false;
    }
    const sf_count_t frames = static_cast<sf_count_t>(sample.frames());
    const bool written = sf_writef_short(out, sample.samples.data(), frames) == frames;
    // Closes before either result is tested, so the handle is released after a short write too,
    // and a failure reported by sf_close also makes the call return false.
    const bool closed = sf_close(out) == 0;
    if (!written || !closed) {
        error = "cannot write " + file.string();
        return false;
    }
    return true;
}

bool readWav(const std::filesystem::path& file, RenderedSample& sample, std::string& error) {
    SF_INFO info{};
    SNDFILE* in = sf_open(file.string().c_str(), SFM_READ, &info);
    if (!in) {
        error = "cannot read " + file.string() + ": " + sf_strerror(nullptr);
        return false;
    }
    sample.rate = info.samplerate;
    sample.channels = info.channels;
    // One value per channel and frame: 1000 stereo frames need 2000 values. The buffer must have
    // its full size before the read, because sf_readf_short writes through the raw pointer.
    sample.samples.assign(static_cast<std::size_t>(info.frames) * static_cast<std::size_t>(info.channels), 0);
    const bool read = sf_readf_short(in, sample.samples.data(), info.frames) == info.frames;
    sf_close(in);
    if (!read) {
        error = "cannot read the audio of " + file.string();
    }
    return read;
}

} // namespace kuvaro::demo
