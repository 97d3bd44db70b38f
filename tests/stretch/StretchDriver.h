// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once

#include "stretch/LoopFeed.h"
#include "stretch/StretchEngine.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <utility>
#include <vector>

namespace kuvaro::test {

using Channels = std::vector<std::vector<float>>;

struct StretchRequest {
    double timeRatio = 1.0;
    double pitchRatio = 1.0;
    double formantRatio = 1.0;
    int mode = 3;
    float sampleRate = 44100.0f;
    bool loop = false; // fed as the loaded-sample conversion feeds a loop: tail before, head after
};

struct StretchResult {
    Channels output;           // the N frames after the discarded delay
    std::int64_t wanted = 0;   // N
    std::int64_t produced = 0; // frames the engine returned in all, delay included
    int delay = 0;
    int calls = 0;
    bool refused = false; // the engine answered -1
    std::string fault;    // the first breach of the contract seen, if any
};

inline std::int64_t stretchedLength(std::int64_t length, double timeRatio) {
    return static_cast<std::int64_t>(std::nearbyint(static_cast<double>(length) * timeRatio));
}

// Drives one run of the engine the way the loaded-sample conversion does: input blocks as the engine names
// them, zeros past the end (for a loop: the loop round either side), D leading frames dropped, until N frames
// have come. Every call is checked against the buffer bounds and the output range; the first breach ends the
// run and is kept in fault. wantedOverride stands for a caller whose N differs from the engine's; with
// release false the run ends without stretchRelease and the state block is handed to the caller in kept.
inline StretchResult driveStretch(const StretchEngine& engine, const Channels& input,
                                  const StretchRequest& request, std::int64_t wantedOverride = -1,
                                  std::vector<unsigned char>* kept = nullptr) {
    StretchResult result;
    const int channels = static_cast<int>(input.size());
    const int length = static_cast<int>(input[0].size());
    for (const auto& channel : input) {
        if (channel.size() != input[0].size()) {
            result.fault = "channels of different lengths";
            return result;
        }
    }
    result.wanted = wantedOverride >= 0 ? wantedOverride : stretchedLength(length, request.timeRatio);
    result.delay = engine.delay(request.timeRatio, request.pitchRatio, request.formantRatio, request.mode,
                                request.sampleRate);
    if (result.delay < 0) {
        result.fault = "negative delay";
        return result;
    }
    const LoopFeed feed = loopFeedFor(length, request.sampleRate);
    const int seam = request.loop ? feed.seamFrames(result.wanted) : 0;
    result.output.assign(channels, std::vector<float>(static_cast<std::size_t>(result.wanted + seam), 0.0f));

    std::vector<unsigned char> state(engine.stateSize(), 0);
    std::vector<std::vector<float>> buffers(channels, std::vector<float>(stretchBufferFrames));
    std::array<float*, stretchMaxChannels> pointers{};
    for (int c = 0; c < channels; ++c) {
        pointers[c] = buffers[c].data();
    }

    const int fedLength = request.loop ? static_cast<int>(feed.fedLength()) : length;
    const std::int64_t skipped = result.delay + (request.loop ? feed.lead(request.timeRatio) : 0);
    int inputPosition = 0;
    int inputCount = std::min(fedLength, 4096);
    std::int64_t writeOffset = -skipped;
    const int maxCalls = 64 + 8 * static_cast<int>((fedLength + result.wanted) / 256);
    do {
        if (inputPosition < 0 || inputCount < 0 || inputCount > stretchBufferFrames) {
            result.fault = "asked for input " + std::to_string(inputCount) + " frames at " +
                           std::to_string(inputPosition);
            break;
        }
        for (int c = 0; c < channels; ++c) {
            const int n = std::clamp(fedLength - inputPosition, 0, inputCount);
            for (int j = 0; j < n; ++j) {
                const int fed = inputPosition + j;
                buffers[c][j] = input[c][request.loop ? feed.sourceFrame(fed) : fed];
            }
            std::fill(buffers[c].begin() + n, buffers[c].begin() + inputCount, 0.0f);
        }
        const int r = engine.process(request.timeRatio, request.pitchRatio, request.formantRatio,
                                     request.mode, request.sampleRate, channels, 1, fedLength, inputPosition,
                                     inputCount, pointers.data(), state.data());
        ++result.calls;
        if (r < 0) {
            result.refused = true;
            break;
        }
        if (r > stretchBufferFrames) {
            result.fault = "returned " + std::to_string(r) + " frames";
            break;
        }
        for (int c = 0; c < channels; ++c) {
            for (int j = 0; j < r; ++j) {
                const float v = buffers[c][j];
                if (!(v >= -1.0f && v <= 0.9999f) && result.fault.empty()) {
                    result.fault = "output value " + std::to_string(v);
                }
                const std::int64_t frame = writeOffset + j;
                if (frame >= 0 && frame < result.wanted + seam) {
                    result.output[c][frame] = v;
                }
            }
        }
        result.produced += r;
        writeOffset = result.produced - skipped;
        if (result.calls > maxCalls) {
            result.fault = "no end after " + std::to_string(result.calls) + " calls";
            break;
        }
    } while (writeOffset < result.wanted + seam);
    // A loop's first frames blended with those that follow the N, as the loaded-sample conversion does.
    for (auto& channel : result.output) {
        for (int i = 0; i < seam; ++i) {
            const float w = LoopFeed::seamWeight(i, seam);
            channel[i] = w * channel[i] + (1.0f - w) * channel[result.wanted + i];
        }
        channel.resize(static_cast<std::size_t>(result.wanted));
    }
    if (kept) {
        *kept = std::move(state);
    } else {
        engine.release(state.data());
    }
    return result;
}

} // namespace kuvaro::test
