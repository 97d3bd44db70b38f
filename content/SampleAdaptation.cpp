// SPDX-License-Identifier: GPL-2.0-or-later
#include "content/SampleAdaptation.h"

#include "content/SampleAudio.h"
#include "record/Trace.h"
#include "stretch/LoopFeed.h"
#include "stretch/TimeStretch.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstdlib>
#include <memory>
#include <new>

namespace kuvaro {
namespace {

// The conversions the instrument asks for: a recording taken anywhere in the editor's tempo range (60..240)
// and the shift the editor offers (12 semitones and 50 cents either way). Beyond them the engine's work grows
// much faster than its output (a time ratio of 16 costs over a hundred times what 1.25 does), and a 4 KB
// state could keep the host waiting for minutes.
constexpr double kLowestTimeRatio = 0.25;
constexpr double kHighestTimeRatio = 4.0;
constexpr float kLargestShift = 12.5f;
static_assert(kLowestTimeRatio >= stretchMinTimeRatio && kHighestTimeRatio <= stretchMaxTimeRatio);

std::int16_t toSampleValue(float v) {
    float scaled = v * 32768.0f;
    if (std::isnan(scaled)) {
        return 0;
    }
    scaled = std::clamp(scaled, -32768.0f, 32767.0f);
    return static_cast<std::int16_t>(std::nearbyint(scaled));
}

// Fed frames position .. position + count - 1 of the recording played round as a loop, each run of
// consecutive recording frames copied by fetchBlock; zeros past the fed length.
void fetchLooped(const LoopFeed& feed, std::int64_t position, float* out, const std::int16_t* channelData,
                 int count) {
    int j = 0;
    while (j < count && position + j < feed.fedLength()) {
        const std::int64_t fed = position + j;
        const auto run =
            static_cast<int>(std::min({feed.runFrom(fed), feed.fedLength() - fed, std::int64_t{count - j}}));
        fetchBlock(feed.sourceFrame(fed), out + j, channelData, feed.length, run);
        j += run;
    }
    std::fill(out + j, out + count, 0.0f);
}

// A recording's quiet start or end: every channel at or below -60 dBFS. Where one lasts at least 20 ms, the
// converted audio is made silent over what stands for it, bar 5 ms next to the sound (the engine's own smear
// of the sound's edge) and a 2.5 ms fade. Fed the loop going round, an engine smears the sound on the far
// side of the wrap into such a stretch (Rubber Band: a ghost of a phrase's first hit in its last 10 to 20
// ms), which is not in the recording and which a one-shot play of the phrase sounds.
constexpr int kQuietValue = 32;
constexpr double kShortestQuietSeconds = 0.020;
constexpr double kQuietMarginSeconds = 0.005;
constexpr double kQuietFadeSeconds = 0.0025;

// Frames at the recording's start (or end, fromEnd) that are quiet in every channel.
std::int64_t quietRun(const std::int16_t* data, std::int64_t stride, int channels, std::int64_t length,
                      bool fromEnd) {
    std::int64_t run = 0;
    for (; run < length; ++run) {
        const std::int64_t frame = fromEnd ? length - 1 - run : run;
        for (int c = 0; c < channels; ++c) {
            if (std::abs(int{data[c * stride + frame]}) > kQuietValue) {
                return run;
            }
        }
    }
    return run;
}

// Silences the converted frames that stand for the recording's quiet start and end (see kQuietValue).
void silenceQuietEnds(const std::int16_t* source, std::int64_t sourceStride, std::int64_t sourceLength,
                      std::int16_t* converted, std::int64_t convertedStride, std::int64_t convertedLength,
                      int channels, double timeRatio, double sampleRate) {
    const auto frames = [&](double seconds) {
        return static_cast<std::int64_t>(std::ceil(seconds * sampleRate));
    };
    const std::int64_t shortest = frames(kShortestQuietSeconds);
    const std::int64_t margin = frames(kQuietMarginSeconds);
    const std::int64_t fade = frames(kQuietFadeSeconds);
    for (const bool atEnd : {false, true}) {
        const std::int64_t quiet = quietRun(source, sourceStride, channels, sourceLength, atEnd);
        if (quiet < shortest || quiet >= sourceLength) {
            continue; // short, or the whole recording: nothing stands beside it
        }
        // Converted frames 0 .. silent - 1 from the quiet side stand for it, less the margin.
        const std::int64_t silent =
            std::min(adaptedLength(static_cast<std::int32_t>(quiet), timeRatio) - margin, convertedLength);
        for (std::int64_t k = 0; k < silent; ++k) {
            // k counts from the recording's edge inwards; the last `fade` frames before the margin fade.
            const std::int64_t toSound = silent - k;
            const float gain =
                toSound <= fade ? 1.0f - static_cast<float>(toSound) / static_cast<float>(fade + 1) : 0.0f;
            const std::int64_t frame = atEnd ? convertedLength - 1 - k : k;
            for (int c = 0; c < channels; ++c) {
                std::int16_t& v = converted[c * convertedStride + frame];
                v = static_cast<std::int16_t>(std::nearbyint(static_cast<float>(v) * gain));
            }
        }
    }
}

struct FreeState {
    void operator()(void* state) const {
        stretchRelease(state);
        std::free(state);
    }
};

} // namespace

void fetchBlock(std::int64_t position, float* out, const std::int16_t* channelData, std::int64_t length,
                int count) {
    const std::int64_t n = std::clamp<std::int64_t>(length - position, 0, count);
    for (std::int64_t j = 0; j < n; ++j) {
        out[j] = static_cast<float>(channelData[position + j]) * (1.0f / 32768.0f);
    }
    std::fill(out + n, out + count, 0.0f);
}

std::int64_t adaptedLength(std::int32_t length, double timeRatio) {
    return static_cast<std::int64_t>(std::nearbyint(static_cast<double>(length) * timeRatio));
}

namespace {

// What an engine holds while it converts, as an estimate on the high side: a part that grows with the frames
// it is fed and produces, per channel, and a part of its own per run, larger for the finer engine (Rubber
// Band: four 60-s stereo loops stretched four-fold side by side peak at about 330 MB in all, 48 runs on 2-s
// loops with one band at under 50 MB).
constexpr std::uint64_t kEngineBytesPerFrame = 8;
constexpr std::uint64_t kEngineBytesPerRun = std::uint64_t{4} << 20;
constexpr std::uint64_t kFinerEngineBytesPerRun = std::uint64_t{32} << 20;

struct ConversionPlan {
    ConversionEstimate estimate;
    double timeRatio = 1.0;
    float shift = 0.0f;
    float sampleRate = 0.0f;
    bool outOfRange = false; // beyond what the settings can ask: left as it is, with a trace line
    bool tooLong = false;
};

ConversionPlan planConversion(const SampleRecord& header, const SlotSelection& key) {
    ConversionPlan plan;
    plan.timeRatio = static_cast<double>(header.tempo) / static_cast<double>(key.tempo);
    plan.shift = semitoneShift(key);
    plan.sampleRate = static_cast<float>(header.sampleRate);
    if ((plan.timeRatio == 1.0 && plan.shift == 0.0f) || header.length <= 0) {
        return plan;
    }
    if (!(plan.timeRatio >= kLowestTimeRatio && plan.timeRatio <= kHighestTimeRatio) ||
        !(plan.sampleRate > 0.0f) || !(std::abs(plan.shift) <= kLargestShift)) {
        plan.outOfRange = true;
        return plan;
    }
    const std::int64_t newLength = adaptedLength(header.length, plan.timeRatio);
    const LoopFeed feed = loopFeedFor(header.length, plan.sampleRate);
    if (newLength > std::int64_t{INT32_MAX} - 3 || feed.fedLength() > INT32_MAX) {
        plan.tooLong = true;
        return plan;
    }
    const auto channels = static_cast<std::uint64_t>(header.channels());
    const auto fed = static_cast<std::uint64_t>(feed.fedLength());
    const auto produced = static_cast<std::uint64_t>(newLength);
    ConversionEstimate& estimate = plan.estimate;
    estimate.converts = true;
    estimate.newLength = newLength;
    estimate.convertedBytes = (produced + 3) * channels * sizeof(std::int16_t);
    estimate.workingBytes = estimate.convertedBytes + kEngineBytesPerFrame * channels * (fed + produced) +
                            (key.stretchMode == 1 ? kEngineBytesPerRun : kFinerEngineBytesPerRun) +
                            stretchStateSize();
    // The engines' work per output frame grows with the stretch: a ratio of 4 costs about four times as much
    // per frame as a ratio of 1.
    estimate.work =
        channels *
        (fed + static_cast<std::uint64_t>(static_cast<double>(produced) * std::max(1.0, plan.timeRatio)));
    return plan;
}

// The conversion proper, its converted block reserved: false when the audio stays as it was.
bool convertReserved(LoadedSample& entry, const ConversionCache& cache, const ConversionPlan& plan,
                     const std::atomic<bool>* stop) {
    const SlotSelection& key = entry.key;
    SampleRecord& header = entry.header;
    const double timeRatio = plan.timeRatio;
    const float shift = plan.shift;
    const float sampleRate = plan.sampleRate;
    const std::int32_t length = header.length;
    const std::int64_t newLength = plan.estimate.newLength;
    const LoopFeed feed = loopFeedFor(length, sampleRate);
    if (cache.fetch && cache.fetch(cache.owner, cache.content, entry, newLength)) {
        return true;
    }
    const double pitchRatio = std::pow(2.0, static_cast<double>(shift) / 12.0);
    const double formantRatio = key.inversePitch ? std::pow(2.0, -static_cast<double>(shift) / 12.0) : 1.0;
    const int mode = key.stretchMode;
    const int delay = stretchDelay(timeRatio, pitchRatio, formantRatio, mode, sampleRate);

    std::unique_ptr<void, FreeState> state(std::calloc(1, stretchStateSize()));
    if (!state || delay < 0) {
        return false;
    }
    const int channels = header.channels();
    const std::int64_t oldStride = std::int64_t{length} + 3;
    const std::int64_t newStride = newLength + 3;
    std::unique_ptr<std::int16_t[]> block(allocateSampleBlock(std::uint64_t(newStride) * channels));
    std::unique_ptr<float[]> buffer0(new (std::nothrow) float[stretchBufferFrames]);
    std::unique_ptr<float[]> buffer1(new (std::nothrow) float[stretchBufferFrames]);
    if (!block || !buffer0 || !buffer1) {
        traceMessage("adaptSample: no memory to convert %.24s\n", header.name);
        return false;
    }
    float* const buffers[stretchMaxChannels] = {buffer0.get(), buffer1.get()};
    // The frames after the N, blended into the loop's first frames so that its end leads into its start.
    const int seam = feed.seamFrames(newLength);
    std::unique_ptr<float[]> following(new (std::nothrow) float[std::size_t(seam) * channels + 1]);
    if (!following) {
        return false;
    }

    const auto fedLength = static_cast<int>(feed.fedLength());
    const std::int64_t skipped = delay + feed.lead(timeRatio);
    int inputPosition = 0;
    int inputCount = std::min(fedLength, 4096);
    std::int64_t produced = 0;
    std::int64_t writeOffset = -skipped;
    // An engine that keeps asking without delivering must not hang the plug-in.
    const std::int64_t maxCalls = 2 * (std::int64_t{fedLength} + newLength + skipped) + 64;
    bool converted = true;
    for (std::int64_t calls = 0; writeOffset < newLength + seam; ++calls) {
        if (stop && stop->load(std::memory_order_relaxed)) {
            return false; // not given up: ended early, with nothing to say
        }
        if (calls > maxCalls || inputPosition < 0 || inputCount < 0 || inputCount > stretchBufferFrames) {
            converted = false;
            break;
        }
        for (int c = 0; c < channels; ++c) {
            fetchLooped(feed, inputPosition, buffers[c], entry.data + c * oldStride, inputCount);
        }
        const int r = stretchProcess(timeRatio, pitchRatio, formantRatio, mode, sampleRate, channels, 1,
                                     fedLength, inputPosition, inputCount, buffers, state.get());
        if (r < 0 || r > stretchBufferFrames) {
            converted = false;
            break;
        }
        const std::int64_t first = std::max<std::int64_t>(0, -writeOffset);
        const std::int64_t last = std::min<std::int64_t>(r, newLength + seam - writeOffset);
        for (int c = 0; c < channels; ++c) {
            std::int16_t* frames = block.get() + 1 + c * newStride;
            for (std::int64_t j = first; j < last; ++j) {
                const std::int64_t frame = writeOffset + j;
                if (frame < newLength) {
                    frames[frame] = toSampleValue(buffers[c][j]);
                } else {
                    following[c * seam + (frame - newLength)] = buffers[c][j];
                }
            }
        }
        produced += r;
        writeOffset = produced - skipped;
    }
    if (!converted) {
        traceMessage("adaptSample: the time-stretch engine gave up on %.24s; the audio stays unconverted\n",
                     header.name);
        return false;
    }

    for (int c = 0; c < channels; ++c) {
        std::int16_t* frames = block.get() + 1 + c * newStride;
        for (int i = 0; i < seam; ++i) {
            const float w = LoopFeed::seamWeight(i, seam);
            frames[i] =
                toSampleValue(w * (frames[i] * (1.0f / 32768.0f)) + (1.0f - w) * following[c * seam + i]);
        }
    }

    silenceQuietEnds(entry.data, oldStride, length, block.get() + 1, newStride, newLength, channels,
                     timeRatio, sampleRate);

    freeSampleAudio(entry);
    for (int c = 0; c < channels; ++c) {
        std::int16_t* channel = block.get() + c * newStride;
        channel[0] = channel[newLength];     // front guard: the last frame
        channel[newLength + 1] = channel[1]; // first back guard: frame 0
        channel[newLength + 2] = channel[2]; // second back guard: frame 1
    }
    header.length = static_cast<std::int32_t>(newLength);
    header.lengthFloat = static_cast<float>(newLength);
    entry.block = block.release();
    entry.data = entry.block + 1;
    if (cache.keep) {
        cache.keep(cache.owner, cache.content, entry);
    }
    return true;
}

} // namespace

ConversionEstimate estimateConversion(const SampleRecord& header, const SlotSelection& key) {
    return planConversion(header, key).estimate;
}

std::uint64_t adaptSample(LoadedSample& entry, const ConversionCache& cache,
                          const ConversionControl& control) {
    const SlotSelection& key = entry.key;
    SampleRecord& header = entry.header;
    if (!entry.data) {
        return 0;
    }
    const ConversionPlan plan = planConversion(header, key);
    if (plan.outOfRange) {
        traceMessage("adaptSample: %.24s left unconverted: time ratio %g, shift %g, rate %d\n", header.name,
                     plan.timeRatio, static_cast<double>(plan.shift), header.sampleRate);
        return 0;
    }
    if (!plan.estimate.converts) {
        return 0;
    }
    const std::uint64_t convertedBytes = plan.estimate.convertedBytes;
    if (control.budget && !control.budget->reserve(convertedBytes)) {
        traceMessage("adaptSample: %.24s left unconverted: its %.1f MiB of converted audio would pass the "
                     "budget of %.0f MiB for converted audio (%.1f MiB held)\n",
                     header.name, static_cast<double>(convertedBytes) / (1 << 20),
                     static_cast<double>(control.budget->limit()) / (1 << 20),
                     static_cast<double>(control.budget->held()) / (1 << 20));
        if (control.overBudget) {
            *control.overBudget = true;
        }
        return 0;
    }
    const bool converted = convertReserved(entry, cache, plan, control.stop);
    if (!converted && control.budget) {
        control.budget->release(convertedBytes);
    }
    return converted ? convertedBytes : 0;
}

} // namespace kuvaro
