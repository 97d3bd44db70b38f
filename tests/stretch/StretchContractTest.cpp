// SPDX-License-Identifier: GPL-2.0-or-later
#include "stretch/CheckedStretch.h"
#include "stretch/SignalMeasures.h"

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <limits>
#include <string>
#include <vector>

namespace kuvaro::test {
namespace {

constexpr double rate = 44100.0;

class StretchContract : public testing::TestWithParam<const StretchEngine*> {};

Channels noise(int channels, int frames) {
    Channels out(channels, std::vector<float>(frames));
    unsigned seed = 12345u;
    for (auto& channel : out) {
        for (float& v : channel) {
            seed = seed * 1664525u + 1013904223u;
            v = 0.9f * (static_cast<float>(seed >> 8) / 8388608.0f - 1.0f);
        }
    }
    return out;
}

// Extreme ratios, lengths around the block sizes and both channel counts: every call stays within the
// 8192-frame buffers (checked by the driver), the output within -1 .. 0.9999, and exactly N frames come,
// converted to their end.
TEST_P(StretchContract, BuffersAndLengthHoldAtTheLimits) {
    struct Case {
        double timeRatio, pitchRatio;
        int frames;
    };
    const Case cases[] = {{0.1, 4.0, 30000},  {16.0, 0.5, 30000}, {10.0, 0.25, 9000},
                          {0.8, 1.189, 8193}, {1.5, 1.0, 8192},   {0.5, 2.0, 4096},
                          {2.0, 0.5, 100},    {0.5, 1.0, 3},      {1.3, 0.9, 1}};
    for (const int mode : {1, 3}) {
        for (const int channels : {1, 2}) {
            for (const Case& k : cases) {
                SCOPED_TRACE("mode " + std::to_string(mode) + ", " + std::to_string(channels) +
                             " channels, R " + std::to_string(k.timeRatio) + ", P " +
                             std::to_string(k.pitchRatio) + ", " + std::to_string(k.frames) + " frames");
                StretchRequest request;
                request.timeRatio = k.timeRatio;
                request.pitchRatio = k.pitchRatio;
                request.mode = mode;
                const StretchResult result = runStretch(*GetParam(), noise(channels, k.frames), request);
                ASSERT_FALSE(result.refused);
                EXPECT_EQ(result.delay, 0);
                const std::int64_t n = stretchedLength(k.frames, k.timeRatio);
                EXPECT_EQ(result.produced - result.delay, n);
                if (k.frames >= 4096) {
                    // converted audio up to its end, not silence filled in to reach N
                    for (int c = 0; c < channels; ++c) {
                        EXPECT_GT(rms(result.output[c], n - n / 10, n - n / 100), 0.05) << "channel " << c;
                    }
                }
            }
        }
    }
}

// A recording of no frames converts to no frames without touching the engine's limits.
TEST_P(StretchContract, EmptyInputGivesEmptyOutput) {
    const StretchResult result =
        runStretch(*GetParam(), Channels{{}}, StretchRequest{0.8, 1.2, 1.0, 3, 44100.0f});
    EXPECT_FALSE(result.refused);
    EXPECT_EQ(result.wanted, 0);
    EXPECT_EQ(result.calls, 1);
}

// A caller that wants more than N frames gets silence after them instead of a run that never ends.
TEST_P(StretchContract, OutputPastTheConvertedLengthIsSilence) {
    const Channels input{tone(440.0, 20000, rate, 0.5)};
    StretchRequest request;
    request.timeRatio = 0.75;
    const std::int64_t n = stretchedLength(20000, 0.75);
    const StretchResult result = runStretch(*GetParam(), input, request, n + 30000);
    ASSERT_FALSE(result.refused);
    EXPECT_GT(rms(result.output[0], n / 2, n), 0.2);
    EXPECT_EQ(rms(result.output[0], n, n + 30000), 0.0);
}

// Mode 1 is one engine, every other value the other.
TEST_P(StretchContract, EveryModeButOneSelectsTheSeveralBandEngine) {
    const Channels input{clickTrack(120.0, 4, rate, 0)};
    StretchRequest request;
    request.timeRatio = 0.8;
    request.pitchRatio = 1.1;
    request.mode = 3;
    const Channels several = runStretch(*GetParam(), input, request).output;
    for (const int mode : {0, 2, 7, -1}) {
        request.mode = mode;
        EXPECT_EQ(runStretch(*GetParam(), input, request).output, several) << "mode " << mode;
    }
    request.mode = 1;
    EXPECT_NE(runStretch(*GetParam(), input, request).output, several);
}

// Ratios out of range or not numbers are clamped (a NaN counts as 1), never a crash or an endless run.
TEST_P(StretchContract, OutOfRangeArgumentsAreClamped) {
    const Channels input = noise(2, 12000);
    constexpr double nan = std::numeric_limits<double>::quiet_NaN();
    constexpr double inf = std::numeric_limits<double>::infinity();
    struct Case {
        StretchRequest request;
        double effectiveTimeRatio;
    };
    const Case cases[] = {
        {{nan, nan, nan, 1, 44100.0f}, 1.0},
        {{0.01, 100.0, 0.0, 3, 44100.0f}, 0.1},
        {{inf, -2.0, inf, 3, 44100.0f}, 16.0},
        {{50.0, 0.25, 4.0, 3, 44100.0f}, 16.0},
        {{0.9, 1.0, 1.0, 3, std::numeric_limits<float>::quiet_NaN()}, 0.9},
        {{1.1, 1.0, 1.0, 1, -5.0f}, 1.1},
        {{1.1, 1.0, 1.0, 3, 1e12f}, 1.1},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE("R " + std::to_string(k.request.timeRatio) + ", P " +
                     std::to_string(k.request.pitchRatio) + ", rate " + std::to_string(k.request.sampleRate));
        const StretchResult result =
            runStretch(*GetParam(), input, k.request, stretchedLength(12000, k.effectiveTimeRatio));
        ASSERT_FALSE(result.refused);
        EXPECT_EQ(result.produced, stretchedLength(12000, k.effectiveTimeRatio));
    }
}

// Calls the engine cannot serve answer -1: no state, no first buffer, a missing buffer of a channel in use,
// a block that was never a state, a first call that does not start at frame 0, and a caller that strays
// from the input it was asked for (after which the run stays refused).
TEST_P(StretchContract, InvalidCallsAreRefused) {
    std::vector<float> left(stretchBufferFrames, 0.1f), right(stretchBufferFrames, 0.1f);
    const std::array<float*, stretchMaxChannels> stereo{left.data(), right.data()};
    const std::array<float*, stretchMaxChannels> leftOnly{left.data()};
    const std::array<float*, stretchMaxChannels> none{};
    const StretchEngine& engine = *GetParam();
    auto call = [&engine](const std::array<float*, stretchMaxChannels>& buffers, void* state, int channels,
                          int position = 0, int count = 4096) {
        return engine.process(0.8, 1.0, 1.0, 3, 44100.0f, channels, 1, 20000, position, count, buffers.data(),
                              state);
    };
    std::vector<unsigned char> state(engine.stateSize(), 0);
    EXPECT_EQ(call(stereo, nullptr, 2), -1);
    EXPECT_EQ(engine.process(0.8, 1.0, 1.0, 3, 44100.0f, 1, 1, 20000, *std::array<int, 1>{0}.data(),
                             *std::array<int, 1>{4096}.data(), nullptr, state.data()),
              -1);
    EXPECT_EQ(call(none, state.data(), 1), -1);

    std::fill(state.begin(), state.end(), 0);
    EXPECT_EQ(call(leftOnly, state.data(), 2), -1);

    std::vector<unsigned char> garbage(engine.stateSize(), 0xA5);
    EXPECT_EQ(call(stereo, garbage.data(), 2), -1);
    engine.release(garbage.data());

    std::fill(state.begin(), state.end(), 0);
    EXPECT_EQ(call(stereo, state.data(), 2, 500), -1);

    std::fill(state.begin(), state.end(), 0);
    int position = 0, count = 4096;
    ASSERT_EQ(
        engine.process(0.8, 1.0, 1.0, 3, 44100.0f, 2, 1, 20000, position, count, stereo.data(), state.data()),
        0);
    EXPECT_EQ(call(stereo, state.data(), 2, position + 1, count), -1);
    EXPECT_EQ(call(stereo, state.data(), 2, position, count), -1);
    engine.release(state.data());
}

INSTANTIATE_TEST_SUITE_P(Engines, StretchContract, testing::ValuesIn(testedEngines),
                         [](const testing::TestParamInfo<const StretchEngine*>& info) {
                             return std::string(info.param->name);
                         });

} // namespace
} // namespace kuvaro::test
