// SPDX-License-Identifier: GPL-2.0-or-later
#include "tools/zbk/AudioSource.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <memory>
#include <samplerate.h>
#include <sndfile.h>

namespace kuvaro::zbk {
namespace {

// Longest source accepted: ten minutes at 192 kHz; a loop library holds nothing near that.
constexpr sf_count_t kMaxFrames = 192000LL * 600;

struct SndfileCloser {
    void operator()(SNDFILE* file) const { sf_close(file); }
};

bool isSixteenBitPcm(int format) {
    const int subtype = format & SF_FORMAT_SUBMASK;
    return subtype == SF_FORMAT_PCM_16 || subtype == SF_FORMAT_PCM_S8 || subtype == SF_FORMAT_PCM_U8;
}

// A small, fast generator for the dither; seeded per file so builds repeat.
class DitherNoise {
public:
    explicit DitherNoise(std::uint64_t seed) : state_(seed | 1) {}
    // Triangular noise of one 16-bit step peak, in units of 1/32768.
    double next() { return (uniform() + uniform() - 1.0); }

private:
    double uniform() {
        state_ ^= state_ << 13;
        state_ ^= state_ >> 7;
        state_ ^= state_ << 17;
        return static_cast<double>(state_ >> 11) * (1.0 / 9007199254740992.0);
    }
    std::uint64_t state_;
};

std::int16_t toSixteenBits(double value, DitherNoise& noise) {
    const double scaled = std::floor(value * 32768.0 + noise.next() + 0.5);
    return static_cast<std::int16_t>(std::fmax(-32768.0, std::fmin(32767.0, scaled)));
}

} // namespace

bool readSourceAudio(const std::filesystem::path& file, SourceAudio& audio, std::string& error) {
    audio = SourceAudio{};
    SF_INFO info{};
    std::unique_ptr<SNDFILE, SndfileCloser> sound(sf_open(file.c_str(), SFM_READ, &info));
    if (!sound) {
        error = "cannot read " + file.string() + ": " + sf_strerror(nullptr);
        return false;
    }
    if (info.channels < 1 || info.channels > 2) {
        error = file.string() + " has " + std::to_string(info.channels) +
                " channels; a library sample is mono or stereo";
        return false;
    }
    if (info.frames <= 0) {
        error = file.string() + " holds no samples";
        return false;
    }
    if (info.frames > kMaxFrames || info.samplerate <= 0) {
        error = file.string() + " is too long, or its sample rate is not usable";
        return false;
    }
    audio.channels = info.channels;
    audio.sourceRate = info.samplerate;
    const std::size_t frames = static_cast<std::size_t>(info.frames);
    audio.planes.assign(static_cast<std::size_t>(info.channels), {});

    if (isSixteenBitPcm(info.format) && info.samplerate == kLibraryRate) {
        std::vector<short> interleaved(frames * static_cast<std::size_t>(info.channels));
        const sf_count_t read = sf_readf_short(sound.get(), interleaved.data(), info.frames);
        if (read <= 0) {
            error = "cannot read the samples of " + file.string();
            return false;
        }
        for (int c = 0; c < info.channels; ++c) {
            auto& plane = audio.planes[static_cast<std::size_t>(c)];
            plane.resize(static_cast<std::size_t>(read));
            for (std::size_t i = 0; i < plane.size(); ++i) {
                plane[i] =
                    interleaved[i * static_cast<std::size_t>(info.channels) + static_cast<std::size_t>(c)];
            }
        }
        return true;
    }

    std::vector<float> samples(frames * static_cast<std::size_t>(info.channels));
    sf_command(sound.get(), SFC_SET_NORM_FLOAT, nullptr, SF_TRUE);
    const sf_count_t read = sf_readf_float(sound.get(), samples.data(), info.frames);
    if (read <= 0) {
        error = "cannot read the samples of " + file.string();
        return false;
    }
    samples.resize(static_cast<std::size_t>(read) * static_cast<std::size_t>(info.channels));
    std::size_t outFrames = static_cast<std::size_t>(read);
    if (info.samplerate != kLibraryRate) {
        const double ratio = static_cast<double>(kLibraryRate) / info.samplerate;
        outFrames = static_cast<std::size_t>(std::llround(static_cast<double>(read) * ratio));
        std::vector<float> converted((outFrames + 16) * static_cast<std::size_t>(info.channels));
        SRC_DATA data{};
        data.data_in = samples.data();
        data.input_frames = read;
        data.data_out = converted.data();
        data.output_frames = static_cast<long>(outFrames + 16);
        data.src_ratio = ratio;
        if (const int failed = src_simple(&data, SRC_SINC_BEST_QUALITY, info.channels)) {
            error = "cannot convert " + file.string() + " to 44100 Hz: " + src_strerror(failed);
            return false;
        }
        outFrames = static_cast<std::size_t>(data.output_frames_gen);
        converted.resize(outFrames * static_cast<std::size_t>(info.channels));
        samples.swap(converted);
        if (outFrames == 0) {
            error = file.string() + " is too short to convert to 44100 Hz";
            return false;
        }
    }
    audio.converted = true;
    std::uint64_t seed = 1469598103934665603ull;
    for (std::size_t i = 0; i < std::min<std::size_t>(samples.size(), 4096); ++i) {
        std::uint32_t bits;
        static_assert(sizeof bits == sizeof(float));
        std::memcpy(&bits, &samples[i], sizeof bits);
        seed = (seed ^ bits) * 1099511628211ull;
    }
    DitherNoise noise(seed);
    for (int c = 0; c < info.channels; ++c) {
        audio.planes[static_cast<std::size_t>(c)].resize(outFrames);
    }
    for (std::size_t i = 0; i < outFrames; ++i) {
        for (int c = 0; c < info.channels; ++c) {
            audio.planes[static_cast<std::size_t>(c)][i] = toSixteenBits(
                samples[i * static_cast<std::size_t>(info.channels) + static_cast<std::size_t>(c)], noise);
        }
    }
    return true;
}

} // namespace kuvaro::zbk
