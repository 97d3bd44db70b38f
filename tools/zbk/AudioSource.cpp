// SPDX-License-Identifier: GPL-2.0-or-later
#include "tools/zbk/AudioSource.h"

#include "record/ZbkRecords.h"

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
// The converter changes a rate by a factor of at most 256 either way.
constexpr int kMinSourceRate = (kLibraryRate + 255) / 256;
// Both bounds serve only the text of the rate error; src_is_valid_ratio makes the decision. The
// minimum is rounded up so that it still converts: 44355 / 256 gives 173, and 44100 / 173 is a
// factor of about 254.9, while 172 would need 256.4.
constexpr int kMaxSourceRate = kLibraryRate * 256;

// Lets a unique_ptr own the handle, so each early return in readSourceAudio closes the file.
struct SndfileCloser {
    void operator()(SNDFILE* file) const { sf_close(file); }
};

// The mask strips the container from the format. 8-bit PCM counts as well, because its values fit
// in 16 bits without loss and so need no dither.
bool isSixteenBitPcm(int format) {
    const int subtype = format & SF_FORMAT_SUBMASK;
    return subtype == SF_FORMAT_PCM_16 || subtype == SF_FORMAT_PCM_S8 || subtype == SF_FORMAT_PCM_U8;
}

// A small, fast generator for the dither; seeded per file so builds repeat.
class DitherNoise {
public:
    // The lowest bit is forced on because a state of zero would stay zero through every shift and
    // xor, and the noise would be constant.
    explicit DitherNoise(std::uint64_t seed) : state_(seed | 1) {}
    // Triangular noise of one 16-bit step peak, in units of 1/32768.
    double next() { return (uniform() + uniform() - 1.0); }

private:
    // One xorshift step; the upper 53 bits of the state are then divided by 2^53, which gives a
    // value from 0 up to but not including 1, exact in a double.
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

// The interleaved frames the header announces, read a block at a time, so that memory follows what the file
// holds rather than what its header claims; fewer when the file ends early.
template <typename Sample, typename ReadBlock>
std::vector<Sample> readInterleaved(const SF_INFO& info, ReadBlock readBlock) {
    constexpr sf_count_t kBlockFrames = 1 << 16;
    std::vector<Sample> samples;
    for (sf_count_t done = 0; done < info.frames;) {
        // The last block is cut to what remains: 100000 frames are read as 65536 and then 34464.
        const sf_count_t wanted = std::min(kBlockFrames, info.frames - done);
        samples.resize(static_cast<std::size_t>((done + wanted) * info.channels));
        // Block sizes and results count frames, while the buffer offset counts single values,
        // hence the factor of channels. A negative result is taken as nothing read.
        const sf_count_t got =
            std::max<sf_count_t>(readBlock(samples.data() + done * info.channels, wanted), 0);
        done += got;
        if (got < wanted) {
            // Trims the unread tail, so that the size is the frames really read times the
            // channels; the callers divide by the channels to get that number back.
            samples.resize(static_cast<std::size_t>(done * info.channels));
            break;
        }
    }
    return samples;
}

} // namespace

bool readSourceAudio(const std::filesystem::path& file, SourceAudio& audio, std::string& error) {
    // Clears planes and warnings left from an earlier file when the caller reuses the object.
    audio = SourceAudio{};
    // libsndfile expects the format field to be zero when it opens a file for reading.
    SF_INFO info{};
    std::unique_ptr<SNDFILE, SndfileCloser> sound(sf_open(file.c_str(), SFM_READ, &info));
    if (!sound) {
        // No handle exists after a failed open, so the null argument asks libsndfile for the error
        // of that last attempt.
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
    if (info.frames > kMaxFrames) {
        error = file.string() + " is too long: " + std::to_string(info.frames) + " frames, at most " +
                std::to_string(kMaxFrames) + " are read";
        return false;
    }
    // Rate and size are checked before anything is sized by them.
    const double ratio = info.samplerate > 0 ? static_cast<double>(kLibraryRate) / info.samplerate : 0.0;
    // A rate of zero or less was given the ratio 0 above, which is not valid either, so it is
    // refused here without a division by zero.
    if (!src_is_valid_ratio(ratio)) {
        error = file.string() + " has a sample rate of " + std::to_string(info.samplerate) +
                " Hz; sources of " + std::to_string(kMinSourceRate) + " to " +
                std::to_string(kMaxSourceRate) + " Hz can be converted to " + std::to_string(kLibraryRate) +
                " Hz";
        return false;
    }
    const double convertedFrames = std::ceil(static_cast<double>(info.frames) * ratio);
    // The three extra frames per channel agree with the spacing of frames + 3 between channels
    // that writeWav in LibraryInspector.cpp relies on. The sum is made in double, so a large count
    // cannot overflow an integer.
    if ((convertedFrames + 3) * info.channels > static_cast<double>(kMaxSampleValues)) {
        error = file.string() + " is too long: at " + std::to_string(kLibraryRate) + " Hz it would have " +
                std::to_string(static_cast<long long>(convertedFrames)) +
                " frames, more than a sample may hold";
        return false;
    }
    // From here on a failure leaves audio partly filled, so its contents count only when the
    // function returns true.
    audio.channels = info.channels;
    audio.sourceRate = info.samplerate;
    audio.planes.assign(static_cast<std::size_t>(info.channels), {});
    // A source that ends before its header says (a damaged or cut FLAC) is stored as far as it goes.
    const auto checkLength = [&](sf_count_t read) {
        if (read < info.frames) {
            audio.warnings.push_back(file.string() + " ends early: " + std::to_string(read) + " of the " +
                                     std::to_string(info.frames) +
                                     " frames its header announces could be read (" +
                                     sf_strerror(sound.get()) + "); the rest is missing from the library");
        }
    };

    // The exact path: no dither is added and converted stays false. A 16-bit file at another rate
    // takes the float path below.
    if (isSixteenBitPcm(info.format) && info.samplerate == kLibraryRate) {
        const std::vector<short> interleaved = readInterleaved<short>(
            info, [&](short* out, sf_count_t count) { return sf_readf_short(sound.get(), out, count); });
        const auto read = static_cast<sf_count_t>(interleaved.size()) / info.channels;
        if (read <= 0) {
            error = "cannot read the samples of " + file.string();
            return false;
        }
        checkLength(read);
        for (int c = 0; c < info.channels; ++c) {
            auto& plane = audio.planes[static_cast<std::size_t>(c)];
            plane.resize(static_cast<std::size_t>(read));
            // Splits the interleaved values by channel: in a stereo file, frame 2 of the right
            // channel is value 2 * 2 + 1 = 5.
            for (std::size_t i = 0; i < plane.size(); ++i) {
                plane[i] =
                    interleaved[i * static_cast<std::size_t>(info.channels) + static_cast<std::size_t>(c)];
            }
        }
        return true;
    }

    // Integer sources must arrive scaled to -1.0..1.0, since toSixteenBits multiplies by 32768.
    sf_command(sound.get(), SFC_SET_NORM_FLOAT, nullptr, SF_TRUE);
    std::vector<float> samples = readInterleaved<float>(
        info, [&](float* out, sf_count_t count) { return sf_readf_float(sound.get(), out, count); });
    const auto read = static_cast<sf_count_t>(samples.size()) / info.channels;
    if (read <= 0) {
        error = "cannot read the samples of " + file.string();
        return false;
    }
    checkLength(read);
    // Values that are not numbers would turn into full-scale clicks (and spread through the converter).
    const std::size_t invalid = static_cast<std::size_t>(
        std::count_if(samples.begin(), samples.end(), [](float v) { return !std::isfinite(v); }));
    if (invalid > 0) {
        std::replace_if(
            samples.begin(), samples.end(), [](float v) { return !std::isfinite(v); }, 0.0f);
        audio.warnings.push_back(file.string() + " holds " + std::to_string(invalid) +
                                 " sample values that are not numbers (NaN or infinite); they are stored as "
                                 "silence");
    }
    std::size_t outFrames = static_cast<std::size_t>(read);
    if (info.samplerate != kLibraryRate) {
        // The length is estimated from the frames really read, not from the header: 48000 frames
        // at 48000 Hz give 44100.
        outFrames = static_cast<std::size_t>(std::llround(static_cast<double>(read) * ratio));
        // The 16 spare frames leave room should the converter produce slightly more than the
        // estimate.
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
        // The converter's own count replaces the estimate, and the spare room is cut off before
        // the buffers are swapped.
        outFrames = static_cast<std::size_t>(data.output_frames_gen);
        converted.resize(outFrames * static_cast<std::size_t>(info.channels));
        samples.swap(converted);
        if (outFrames == 0) {
            error = file.string() + " is too short to convert to 44100 Hz";
            return false;
        }
    }
    audio.converted = true;
    // Hashes the bit patterns of at most the first 4096 values, taken after any conversion and the
    // removal of non-numbers. Equal values give an equal seed and therefore the same dither.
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
    // Both channels draw from one generator, frame by frame. Swapping the two loops would hand out
    // the noise in another order and change the stored bytes of stereo samples.
    for (std::size_t i = 0; i < outFrames; ++i) {
        for (int c = 0; c < info.channels; ++c) {
            audio.planes[static_cast<std::size_t>(c)][i] = toSixteenBits(
                samples[i * static_cast<std::size_t>(info.channels) + static_cast<std::size_t>(c)], noise);
        }
    }
    return true;
}

} // namespace kuvaro::zbk
