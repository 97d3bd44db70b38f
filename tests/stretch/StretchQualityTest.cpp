// SPDX-License-Identifier: GPL-2.0-or-later
#include "stretch/CheckedStretch.h"
#include "stretch/SignalMeasures.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>

namespace kuvaro::test {
namespace {

constexpr double rate = 44100.0;

struct Variant {
    const StretchEngine* engine;
    int mode;
    int channels;
};

std::string variantName(const testing::TestParamInfo<Variant>& info) {
    return std::string(info.param.engine->name) + "Mode" + std::to_string(info.param.mode) +
           (info.param.channels == 2 ? "Stereo" : "Mono");
}

// Stereo runs carry the signal on the left and the same signal at half level on the right.
Channels withChannels(const std::vector<float>& signal, int channels) {
    Channels out{signal};
    if (channels == 2) {
        out.push_back(signal);
        for (float& v : out[1]) {
            v *= 0.5f;
        }
    }
    return out;
}

class StretchQuality : public testing::TestWithParam<Variant> {};

// A 120 BPM click track played at 90 and 150 BPM: every click where the new tempo puts it, within 5 ms, and
// exactly N frames, an odd length included.
TEST_P(StretchQuality, ClicksLandOnTheNewBeat) {
    constexpr int beats = 16;
    const std::vector<float> clicks = clickTrack(120.0, beats, rate, 37);
    for (const double bpm : {90.0, 150.0}) {
        SCOPED_TRACE("to " + std::to_string(bpm) + " BPM");
        StretchRequest request;
        request.timeRatio = 120.0 / bpm;
        request.mode = GetParam().mode;
        const StretchResult result =
            runStretch(*GetParam().engine, withChannels(clicks, GetParam().channels), request);
        ASSERT_FALSE(result.refused);
        EXPECT_EQ(result.produced - result.delay,
                  stretchedLength(static_cast<int>(clicks.size()), 120.0 / bpm));

        const double period = rate * 60.0 / bpm;
        for (int c = 0; c < GetParam().channels; ++c) {
            const std::vector<double> onsets = clickOnsets(result.output[c], period);
            ASSERT_EQ(onsets.size(), static_cast<std::size_t>(beats));
            for (int b = 0; b < beats; ++b) {
                EXPECT_NEAR(onsets[b], b * period, 0.005 * rate) << "click " << b << " channel " << c;
            }
        }
    }
}

// A 440 Hz tone an octave up and a fifth down, at the old tempo and with a tempo change, measures the
// shifted frequency within 0.5 % and keeps sounding to its last frames (nothing padded with silence to reach
// N).
TEST_P(StretchQuality, TransposedToneHasTheNewPitch) {
    const std::vector<float> a440 = tone(440.0, static_cast<int>(rate * 1.5) + 11, rate, 0.5);
    struct Case {
        double semitones, timeRatio, expected;
    };
    for (const Case& k :
         {Case{12, 1.0, 880.0}, Case{-7, 1.0, 293.66}, Case{12, 0.8, 880.0}, Case{-7, 1.25, 293.66}}) {
        SCOPED_TRACE(std::to_string(k.semitones) + " semitones, R " + std::to_string(k.timeRatio));
        StretchRequest request;
        request.timeRatio = k.timeRatio;
        request.pitchRatio = std::pow(2.0, k.semitones / 12.0);
        request.mode = GetParam().mode;
        const StretchResult result =
            runStretch(*GetParam().engine, withChannels(a440, GetParam().channels), request);
        ASSERT_FALSE(result.refused);
        const std::size_t n = result.output[0].size();
        EXPECT_EQ(static_cast<std::int64_t>(n), stretchedLength(static_cast<int>(a440.size()), k.timeRatio));
        for (int c = 0; c < GetParam().channels; ++c) {
            const double measured = toneFrequency(result.output[c], rate, n / 10, n - n / 10);
            EXPECT_NEAR(measured, k.expected, 0.005 * k.expected) << "channel " << c;
            const double middle = rms(result.output[c], n / 3, 2 * n / 3);
            EXPECT_GT(rms(result.output[c], n - 2205, n - 441), 0.8 * middle) << "channel " << c;
        }
    }
}

// A vowel transposed up and down keeps its spectral envelope with formant preservation (formant ratio
// 1 / pitch ratio) far better than without it (formant ratio 1), measured at the harmonics of the new pitch.
TEST_P(StretchQuality, FormantPreservationKeepsTheEnvelope) {
    constexpr double f0 = 140.0;
    const std::vector<float> voice = vowel(f0, static_cast<int>(rate * 1.5), rate);
    EXPECT_LT(envelopeDeviation(voice, rate, f0), 0.05);
    for (const double semitones : {7.0, -7.0}) {
        SCOPED_TRACE(std::to_string(semitones) + " semitones");
        StretchRequest request;
        request.pitchRatio = std::pow(2.0, semitones / 12.0);
        request.mode = GetParam().mode;
        const double newF0 = f0 * request.pitchRatio;
        request.formantRatio = 1.0;
        const double moved = envelopeDeviation(
            runStretch(*GetParam().engine, withChannels(voice, GetParam().channels), request).output[0], rate,
            newF0);
        request.formantRatio = 1.0 / request.pitchRatio;
        const double kept = envelopeDeviation(
            runStretch(*GetParam().engine, withChannels(voice, GetParam().channels), request).output[0], rate,
            newF0);
        EXPECT_GT(moved, 0.5);
        // The faster engines keep it less closely.
        const double bound = GetParam().mode == 1 ? 0.7 : 0.5;
        EXPECT_LT(kept, bound * moved) << "with preservation " << kept << ", without " << moved;
        RecordProperty("envelope" + std::to_string(static_cast<int>(semitones)),
                       std::to_string(kept) + " vs " + std::to_string(moved));
    }
}

// Any other formant ratio moves the envelope by that factor against the output's pitch: here the pitch stays
// (the levels are taken at the recording's harmonics) and the formants go up a fourth, as the finer engine
// can do.
class StretchFormants : public testing::TestWithParam<const StretchEngine*> {};

TEST_P(StretchFormants, FormantRatioAloneMovesTheEnvelope) {
    constexpr double f0 = 140.0;
    const double up = std::pow(2.0, 5.0 / 12.0);
    const std::vector<float> voice = vowel(f0, static_cast<int>(rate * 1.5), rate);
    const StretchRequest request{1.0, 1.0, up, 3, static_cast<float>(rate)};
    const std::vector<float> out = runStretch(*GetParam(), Channels{voice}, request).output[0];
    const double againstMoved = envelopeDeviation(out, rate, f0, up);
    const double againstOriginal = envelopeDeviation(out, rate, f0);
    EXPECT_LT(againstMoved, 0.5 * againstOriginal) << againstMoved << " vs " << againstOriginal;
}

std::vector<Variant> variants() {
    std::vector<Variant> out;
    for (const StretchEngine* engine : testedEngines) {
        for (const Variant v :
             {Variant{engine, 1, 1}, Variant{engine, 1, 2}, Variant{engine, 3, 1}, Variant{engine, 3, 2}}) {
            out.push_back(v);
        }
    }
    return out;
}

INSTANTIATE_TEST_SUITE_P(Engines, StretchQuality, testing::ValuesIn(variants()), variantName);
INSTANTIATE_TEST_SUITE_P(Engines, StretchFormants, testing::ValuesIn(testedEngines),
                         [](const testing::TestParamInfo<const StretchEngine*>& info) {
                             return std::string(info.param->name);
                         });

} // namespace
} // namespace kuvaro::test
