// SPDX-License-Identifier: GPL-2.0-or-later
#include "content/SampleAdaptation.h"

#include "content/SampleAudio.h"
#include "record/Trace.h"
#include "platform/SystemThread.h"
#include "stretch/LoopFeed.h"
#include "stretch/TimeStretch.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstdlib>
#include <memory>
#include <new>
#include <thread>
#include <vector>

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

void adaptSample(LoadedSample& entry, const ConversionCache& cache) {
    const SlotSelection& key = entry.key;
    SampleRecord& header = entry.header;
    const double timeRatio = static_cast<double>(header.tempo) / static_cast<double>(key.tempo);
    const float shift = static_cast<float>(key.fineTune) * 0.01f + static_cast<float>(key.transpose);
    if (timeRatio == 1.0 && shift == 0.0f) {
        return;
    }
    if (!entry.data || header.length <= 0) {
        return;
    }
    const float sampleRate = static_cast<float>(header.sampleRate);
    if (!(timeRatio >= kLowestTimeRatio && timeRatio <= kHighestTimeRatio) || !(sampleRate > 0.0f) ||
        !(std::abs(shift) <= kLargestShift)) {
        traceMessage("adaptSample: %.24s left unconverted: time ratio %g, shift %g, rate %d\n", header.name,
                     timeRatio, static_cast<double>(shift), header.sampleRate);
        return;
    }
    const std::int32_t length = header.length;
    const std::int64_t newLength = adaptedLength(length, timeRatio);
    // Every sample may be played as a loop: the engine hears it going round, so that the converted audio
    // wraps without a step.
    const LoopFeed feed = loopFeedFor(length, sampleRate);
    if (newLength > std::int64_t{INT32_MAX} - 3 || feed.fedLength() > INT32_MAX) {
        return;
    }
    if (cache.fetch && cache.fetch(cache.owner, cache.content, entry, newLength)) {
        return;
    }
    const double pitchRatio = std::pow(2.0, static_cast<double>(shift) / 12.0);
    const double formantRatio = key.inversePitch ? std::pow(2.0, -static_cast<double>(shift) / 12.0) : 1.0;
    const int mode = key.stretchMode;
    const int delay = stretchDelay(timeRatio, pitchRatio, formantRatio, mode, sampleRate);

    std::unique_ptr<void, FreeState> state(std::calloc(1, stretchStateSize()));
    if (!state || delay < 0) {
        return;
    }
    const int channels = header.channels();
    const std::int64_t oldStride = std::int64_t{length} + 3;
    const std::int64_t newStride = newLength + 3;
    std::unique_ptr<std::int16_t[]> block(allocateSampleBlock(std::uint64_t(newStride) * channels));
    std::unique_ptr<float[]> buffer0(new (std::nothrow) float[stretchBufferFrames]);
    std::unique_ptr<float[]> buffer1(new (std::nothrow) float[stretchBufferFrames]);
    if (!block || !buffer0 || !buffer1) {
        traceMessage("adaptSample: no memory to convert %.24s\n", header.name);
        return;
    }
    float* const buffers[stretchMaxChannels] = {buffer0.get(), buffer1.get()};
    // The frames after the N, blended into the loop's first frames so that its end leads into its start.
    const int seam = feed.seamFrames(newLength);
    std::unique_ptr<float[]> following(new (std::nothrow) float[std::size_t(seam) * channels + 1]);
    if (!following) {
        return;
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
        return;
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
}

void adaptSamples(LoadedSample* const* entries, std::size_t count, const ConversionCache& cache) {
    if (count == 0) {
        return;
    }
    std::atomic<std::size_t> next{0};
    auto work = [&] {
        for (std::size_t i = next.fetch_add(1); i < count; i = next.fetch_add(1)) {
            if (entries[i]->data) {
                adaptSample(*entries[i], cache);
            }
        }
    };
    const std::size_t helpers =
        std::min<std::size_t>(count, std::max(1u, std::thread::hardware_concurrency())) - 1;
    // The system's own threads: see SystemThread.
    std::vector<SystemThread> threads(helpers);
    using Work = decltype(work);
    const SystemThread::Body runWork = [](void* context) { (*static_cast<Work*>(context))(); };
    for (SystemThread& thread : threads) {
        if (!thread.start(runWork, &work)) {
            break; // fewer helpers: the calling thread takes what is left
        }
    }
    work();
    for (SystemThread& thread : threads) {
        thread.join();
    }
}

} // namespace kuvaro
