// SPDX-License-Identifier: GPL-2.0-or-later
// Properties every engine keeps whatever the input: silence stays silence, levels at or near full scale and
// DC stay within the 16-bit range, tiny and odd lengths and the extreme ratios come out at exactly N frames,
// values that are not numbers never come out. A loop fed round wraps without a step.
#include "stretch/CheckedStretch.h"
#include "stretch/SignalMeasures.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>

namespace kuvaro::test {
namespace {

constexpr double rate = 44100.0;

class StretchProperties : public testing::TestWithParam<const StretchEngine*> {};

const StretchRequest requests[] = {
    {0.8, 1.0, 1.0, 1, 44100.0f},
    {1.37, std::pow(2.0, 7.0 / 12.0), 1.0, 3, 44100.0f},
    {0.75, std::pow(2.0, -5.0 / 12.0), std::pow(2.0, 5.0 / 12.0), 3, 48000.0f},
    {1.25, 1.5, 1.0 / 1.5, 1, 44100.0f},
};

std::string describe(const StretchRequest& r) {
    return "R " + std::to_string(r.timeRatio) + " P " + std::to_string(r.pitchRatio) + " Q " +
           std::to_string(r.formantRatio) + " mode " + std::to_string(r.mode);
}

TEST_P(StretchProperties, SilenceStaysSilent) {
    const Channels silence(2, std::vector<float>(20011, 0.0f));
    for (const StretchRequest& request : requests) {
        SCOPED_TRACE(describe(request));
        const StretchResult result = runStretch(*GetParam(), silence, request);
        for (const auto& channel : result.output) {
            EXPECT_EQ(rms(channel, 0, channel.size()), 0.0);
        }
    }
}

// Full-scale DC, a full-scale square wave and its negative: the output stays within -1 .. 0.9999 (the
// driver checks every value) and DC comes out as DC away from the ends.
TEST_P(StretchProperties, FullScaleStaysWithinTheFormat) {
    const int frames = 30000;
    std::vector<float> square(frames), negative(frames);
    for (int i = 0; i < frames; ++i) {
        square[i] = (i / 50) % 2 ? -1.0f : 0.9999f;
        negative[i] = -square[i];
    }
    const std::vector<float> dc(frames, 0.9999f);
    for (const StretchRequest& request : requests) {
        SCOPED_TRACE(describe(request));
        runStretch(*GetParam(), Channels{square, negative}, request);
        const StretchResult flat = runStretch(*GetParam(), Channels{dc}, request);
        const std::vector<float>& out = flat.output[0];
        if (request.formantRatio == 1.0) {
            EXPECT_NEAR(out[out.size() / 2], 0.9999f, 0.02f);
        }
    }
}

// One, two and three frames, lengths that fit no window, and the two ends of the time ratio's range.
TEST_P(StretchProperties, ExactLengthForTinyOddLengthsAndExtremeRatios) {
    const struct {
        int frames;
        double timeRatio, pitchRatio;
    } cases[] = {{1, 1.3, 1.0},    {2, 0.7, 2.0},     {3, 0.5, 0.5},     {3, 16.0, 1.0},
                 {1023, 0.1, 1.0}, {4097, 16.0, 0.8}, {12289, 0.1, 3.0}, {9001, 1.0, 0.3}};
    for (const int mode : {1, 3}) {
        for (const auto& k : cases) {
            SCOPED_TRACE(std::to_string(k.frames) + " frames, R " + std::to_string(k.timeRatio) + ", P " +
                         std::to_string(k.pitchRatio) + ", mode " + std::to_string(mode));
            Channels input{tone(997.0, k.frames, rate, 0.5), tone(313.0, k.frames, rate, 0.5)};
            const StretchRequest request{k.timeRatio, k.pitchRatio, 1.0, mode, 44100.0f};
            const StretchResult result = runStretch(*GetParam(), input, request);
            ASSERT_FALSE(result.refused);
            EXPECT_EQ(result.produced - result.delay, stretchedLength(k.frames, k.timeRatio));
        }
    }
}

// Input that is not audio (NaN, infinities, values far beyond full scale) gives numbers in range.
TEST_P(StretchProperties, NoNaNForAnyInput) {
    std::vector<float> wild = tone(440.0, 20000, rate, 0.5);
    for (std::size_t i = 0; i < wild.size(); i += 97) {
        wild[i] = std::numeric_limits<float>::quiet_NaN();
    }
    for (std::size_t i = 31; i < wild.size(); i += 301) {
        wild[i] = i % 2 ? std::numeric_limits<float>::infinity() : -1e30f;
    }
    for (const StretchRequest& request : requests) {
        SCOPED_TRACE(describe(request));
        const StretchResult result = runStretch(*GetParam(), Channels{wild, wild}, request);
        for (const auto& channel : result.output) {
            for (const float v : channel) {
                ASSERT_FALSE(std::isnan(v));
            }
        }
    }
}

// A 441 Hz tone of whole cycles fed round as a loop and stretched to a length that again holds whole
// cycles: the step from the last frame to the first is no larger than the tone's steps elsewhere, and the
// level at the ends is the level in the middle (fed with silence past the ends it fades there).
TEST_P(StretchProperties, LoopFedRoundWrapsWithoutAStep) {
    const Channels loop{tone(441.0, 44100, rate, 0.5)};
    for (const int mode : {1, 3}) {
        SCOPED_TRACE("mode " + std::to_string(mode));
        StretchRequest request{4.0 / 3.0, 1.0, 1.0, mode, 44100.0f};
        request.loop = true;
        const std::vector<float> out = runStretch(*GetParam(), loop, request).output[0];
        const std::size_t n = out.size();
        ASSERT_EQ(n, 58800u);
        const double largestStep = 2.0 * std::numbers::pi * 441.0 / rate * 0.5;
        EXPECT_LT(std::abs(out[0] - out[n - 1]), 1.2 * largestStep);
        const double middle = rms(out, n / 3, 2 * n / 3);
        EXPECT_NEAR(rms(out, 0, 441), middle, 0.1 * middle);
        EXPECT_NEAR(rms(out, n - 441, n), middle, 0.1 * middle);
    }
}

INSTANTIATE_TEST_SUITE_P(Engines, StretchProperties, testing::ValuesIn(testedEngines),
                         [](const testing::TestParamInfo<const StretchEngine*>& info) {
                             return std::string(info.param->name);
                         });

} // namespace
} // namespace kuvaro::test
