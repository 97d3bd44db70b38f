// SPDX-License-Identifier: GPL-2.0-or-later
// The conversion loop against a deterministic engine: lengths, the discarded delay, the stored values, the
// guard frames, and what happens when the engine gives up.
#include "content/SampleAdaptation.h"
#include "content/SampleAudio.h"

#include "FakeTimeStretch.h"
#include "SampleFrames.h"
#include "stretch/LoopFeed.h"
#include "stretch/TimeStretch.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <gtest/gtest.h>

namespace kuvaro {
namespace {

// A loaded entry with the given audio, recorded at tempo, and a key asking for keyTempo.
struct Entry {
    LoadedSample sample{};

    // Lays the audio out channel after channel, each with one guard value ahead of its frames and
    // two behind. The length is taken from the first channel, so a second one must be equally
    // long. The guards themselves are not filled in here.
    Entry(const std::vector<std::vector<std::int16_t>>& channels, float tempo, float keyTempo) {
        const std::size_t length = channels[0].size();
        std::snprintf(sample.header.name, kNameSize, "test");
        sample.header.tempo = tempo;
        sample.header.sampleRate = 44100;
        sample.header.length = static_cast<std::int32_t>(length);
        sample.header.lengthFloat = static_cast<float>(length);
        sample.header.flags = channels.size() == 2 ? kSampleFlagStereo : 0;
        // A channel takes length + 3 values. A stereo entry of 100 frames thus has 206, with the
        // first left frame at block[1] and the first right frame at block[104].
        sample.block = allocateSampleBlock((length + 3) * channels.size());
        for (std::size_t c = 0; c < channels.size(); ++c) {
            std::copy(channels[c].begin(), channels[c].end(), sample.block + 1 + c * (length + 3));
        }
        sample.data = sample.block + 1;
        // The key holds the wanted tempo and the header the recorded one; the tests take header
        // tempo over key tempo as the time ratio, so 60 against 120 halves the length.
        sample.key = test::selectionOf(0, 0, 0, keyTempo);
    }
    ~Entry() { freeSampleAudio(sample); }

    // One channel with its guards: index 0 is the leading guard and frame j sits at j + 1. The
    // stride follows the header's current length, so this reads the new layout once a conversion
    // has changed it.
    std::vector<std::int16_t> channel(int c) const {
        const std::size_t stride = sample.header.length + 3;
        return {sample.data - 1 + c * stride, sample.data - 1 + (c + 1) * stride};
    }
};

// The products ending in .5 tell the rounding modes apart: 2.5 must give 2, where rounding halves
// up gives 3, and 3.5 must give 4, where truncation gives 3. A single frame at ratio 0.5 leaves no
// frames at all.
TEST(AdaptSample, NewLengthRoundsHalvesToEven) {
    const struct {
        std::int32_t length;
        double ratio;
        std::int64_t expected;
    } cases[] = {{3, 0.5, 2},
                 {5, 0.5, 2},
                 {7, 0.5, 4},
                 {1, 0.5, 0},
                 {88200, 0.5, 44100},
                 {88200, 1.5, 132300},
                 {44100, 120.0 / 90.0, 58800}};
    for (const auto& c : cases) {
        EXPECT_EQ(adaptedLength(c.length, c.ratio), c.expected) << c.length << " x " << c.ratio;
    }
}

// Samples are divided by 32768, a power of two, so the floats can be compared exactly. Starting at
// frame 1 of 3, a request for 5 gets two real values and three zeros.
TEST(AdaptSample, FetchBlockScalesAndPadsWithZeros) {
    const std::int16_t data[] = {-32768, 16384, 1};
    float out[5];
    fetchBlock(1, out, data, 3, 5);
    EXPECT_EQ(out[0], 0.5f);
    EXPECT_EQ(out[1], 1.0f / 32768.0f);
    EXPECT_EQ(out[2], 0.0f);
    EXPECT_EQ(out[4], 0.0f);
    // out[0] still holds 0.5 from the fetch before, so the zero has to be written by this call.
    fetchBlock(7, out, data, 3, 2); // wholly past the end
    EXPECT_EQ(out[0], 0.0f);
    fetchBlock(0, out, data, 3, 1);
    EXPECT_EQ(out[0], -1.0f);
}

// The expected audio is worked out without the engine's delay, so one frame too many or too few
// discarded shifts the whole result and fails. The ratios are 0.5, 1.5, about 1.3 and 0.8; the
// last case turns 3 frames into 2.
TEST(AdaptSample, OutputAfterTheDelayLinesUpWithTheInput) {
    const struct {
        float tempo, keyTempo;
        int delay, length;
    } cases[] = {{60.0f, 120.0f, 0, 9000},
                 {60.0f, 40.0f, 1234, 9000},
                 {100.0f, 77.0f, 8191, 5001},
                 {120.0f, 150.0f, 5, 3}};
    for (const auto& c : cases) {
        // Releases are checked as exactly one per case, so the count has to start afresh each
        // time.
        fake::reset();
        fake::delay = c.delay;
        const std::vector<std::int16_t> left = test::frames(static_cast<std::size_t>(c.length), 1);
        const std::vector<std::int16_t> right = test::frames(static_cast<std::size_t>(c.length), 2);
        Entry entry({left, right}, c.tempo, c.keyTempo);
        const double ratio = static_cast<double>(c.tempo) / static_cast<double>(c.keyTempo);
        const std::int64_t n = adaptedLength(c.length, ratio);
        adaptSample(entry.sample);

        ASSERT_EQ(entry.sample.header.length, n) << c.keyTempo;
        EXPECT_EQ(entry.sample.header.lengthFloat, static_cast<float>(n));
        EXPECT_EQ(fake::releases, 1);
        EXPECT_LE(fake::maxInputRequest, stretchBufferFrames);
        // The engine is fed the loop with its context either side; frame j of the result is the fake's
        // output frame j + lead, which repeats fed frame floor((j + lead) / ratio).
        const LoopFeed feed = loopFeedFor(c.length, 44100.0);
        EXPECT_GT(feed.context, 0);
        for (int ch = 0; ch < 2; ++ch) {
            const std::vector<std::int16_t>& source = ch == 0 ? left : right;
            const std::vector<std::int16_t> block = entry.channel(ch);
            // At ratio 1.5, output frames 0, 1, 2 and 3 repeat fed frames 0, 0, 1 and 2.
            // sourceFrame then turns the fed position, context included, into an index within the
            // original loop.
            const auto convertedFrame = [&](std::int64_t j) {
                const auto fed =
                    static_cast<std::int64_t>(std::floor(static_cast<double>(j + feed.lead(ratio)) / ratio));
                return source[static_cast<std::size_t>(feed.sourceFrame(fed))];
            };
            // The first frames are blended with those that follow the N, so that the end leads into them.
            const int seam = feed.seamFrames(n);
            for (std::int64_t j = 0; j < n; ++j) {
                std::int16_t expected = convertedFrame(j);
                if (j < seam) {
                    const float w = LoopFeed::seamWeight(static_cast<int>(j), seam);
                    // w weighs the frame at j against the one n later, beyond the kept length. The
                    // comparison below is exact, so reordering these float operations could tip a
                    // rounding.
                    const float v = w * (expected * (1.0f / 32768.0f)) +
                                    (1.0f - w) * (convertedFrame(j + n) * (1.0f / 32768.0f));
                    // Clamping comes before the cast because full scale, 1.0 times 32768, does not
                    // fit a 16-bit value.
                    expected = static_cast<std::int16_t>(
                        std::nearbyint(std::clamp(v * 32768.0f, -32768.0f, 32767.0f)));
                }
                ASSERT_EQ(block[j + 1], expected)
                    << "frame " << j << " channel " << ch << " delay " << c.delay;
            }
            // The guards continue the loop across its ends: the last frame stands before the
            // first, and the first two frames follow the last.
            EXPECT_EQ(block[0], block[n]);
            EXPECT_EQ(block[n + 1], block[1]);
            EXPECT_EQ(block[n + 2], block[2]);
        }
    }
}

// The unchanged data pointer shows that the block was not even replaced by an equal copy.
TEST(AdaptSample, UnchangedTempoAndPitchDoNotRunTheEngine) {
    fake::reset();
    Entry entry({test::frames(100, 1)}, 97.0f, 97.0f);
    const std::vector<std::int16_t> before = entry.channel(0);
    const std::int16_t* data = entry.sample.data;
    adaptSample(entry.sample);
    EXPECT_EQ(fake::calls, 0);
    EXPECT_EQ(entry.sample.data, data);
    EXPECT_EQ(entry.channel(0), before);
}

TEST(AdaptSample, PitchAndFormantRatios) {
    fake::reset();
    Entry entry({test::frames(100, 1)}, 120.0f, 120.0f);
    entry.sample.key.transpose = 12;
    adaptSample(entry.sample);
    EXPECT_EQ(entry.sample.header.length, 100); // same tempo, same length
    EXPECT_DOUBLE_EQ(fake::lastPitchRatio, 2.0);
    EXPECT_DOUBLE_EQ(fake::lastFormantRatio, 1.0);

    // The same ratios are read again without a reset, so this run must reach the engine to
    // overwrite the 2.0 left by the first.
    Entry inverse({test::frames(100, 1)}, 120.0f, 120.0f);
    inverse.sample.key.transpose = -7;
    inverse.sample.key.fineTune = 50;
    inverse.sample.key.inversePitch = 1;
    adaptSample(inverse.sample);
    // 50 hundredths on top of -7 make -6.5 semitones: a pitch ratio of about 0.687 and, with
    // inversePitch set, its reciprocal of about 1.456 for the formants.
    const double shift = static_cast<double>(50 * 0.01f + -7.0f);
    EXPECT_DOUBLE_EQ(fake::lastPitchRatio, std::pow(2.0, shift / 12.0));
    EXPECT_DOUBLE_EQ(fake::lastFormantRatio, std::pow(2.0, -shift / 12.0));
}

// failAt also marks the one case in which the engine starts. It fails at the third call, after
// earlier calls have succeeded, and must still be released once, with none of its output in the
// sample. A completed run at ratio 2 would have left 40000 frames. The other keys are turned down
// before there is anything to release.
TEST(AdaptSample, EngineFailureOrUnusableKeysKeepTheAudio) {
    const struct {
        const char* what;
        float keyTempo;
        int failAt;
    } cases[] = {{"engine gives up", 60.0f, 3},
                 {"tempo 0", 0.0f, 0},
                 {"negative tempo", -120.0f, 0},
                 {"NaN tempo", std::nanf(""), 0},
                 {"ratio beyond the engine", 0.5f, 0}};
    for (const auto& c : cases) {
        fake::reset();
        fake::failAtCall = c.failAt;
        Entry entry({test::frames(20000, 1)}, 120.0f, c.keyTempo);
        const std::vector<std::int16_t> before = entry.channel(0);
        adaptSample(entry.sample);
        EXPECT_EQ(entry.sample.header.length, 20000) << c.what;
        EXPECT_EQ(entry.channel(0), before) << c.what;
        EXPECT_EQ(fake::releases, c.failAt ? 1 : 0) << c.what;
    }
}

} // namespace
} // namespace kuvaro

namespace kuvaro {
namespace {

// A state can ask for any tempo and shift; only what the instrument's own settings can produce is converted.
TEST(AdaptSample, ConvertsOnlyWithinTheInstrumentsRange) {
    // Both limits are inclusive: ratios from 0.25 to 4 and shifts up to 12.5 semitones either way,
    // transpose and fineTune taken together. The huge values check that an extreme setting is
    // refused and does not wrap round into the range.
    const struct {
        float tempo, keyTempo;
        int transpose, fineTune;
        bool converted;
    } cases[] = {
        {240.0f, 60.0f, 0, 0, true},    // time ratio 4
        {240.0f, 59.9f, 0, 0, false},   // just beyond it
        {60.0f, 240.0f, 0, 0, true},    // 0.25
        {60.0f, 240.5f, 0, 0, false},   // just below
        {100.0f, 100.0f, 12, 50, true}, // 12.5 semitones up
        {100.0f, 100.0f, -12, -50, true},
        {100.0f, 100.0f, 12, 51, false},
        {100.0f, 100.0f, -13, 0, false},
        {100.0f, 100.0f, 2147483647, 0, false},
        {100.0f, 100.0f, 0, -2147483647, false},
    };
    for (const auto& c : cases) {
        fake::reset();
        Entry entry({test::frames(400, 1)}, c.tempo, c.keyTempo);
        entry.sample.key.transpose = c.transpose;
        entry.sample.key.fineTune = c.fineTune;
        const std::vector<std::int16_t> before = entry.channel(0);
        adaptSample(entry.sample);
        const std::int64_t converted = adaptedLength(400, static_cast<double>(c.tempo) / c.keyTempo);
        // The rows that only shift pitch keep 400 frames whether converted or not, so the engine's
        // call count is what tells the two apart.
        EXPECT_EQ(fake::calls > 0, c.converted) << c.keyTempo << " " << c.transpose << " " << c.fineTune;
        EXPECT_EQ(entry.sample.header.length, c.converted ? converted : 400) << c.keyTempo;
        if (!c.converted) {
            EXPECT_EQ(entry.channel(0), before) << c.keyTempo << " " << c.transpose;
        }
    }
}

} // namespace
} // namespace kuvaro
