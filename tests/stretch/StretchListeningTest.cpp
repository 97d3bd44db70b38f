// SPDX-License-Identifier: GPL-2.0-or-later
// What a listener hears in our engine's conversions, on material with a known answer (tests/stretch/
// TestMaterial.h): chords and bass in tune and free of warble, no onsets in steady sound, every hit found and
// kept sharp, nothing folded back from above the Nyquist frequency, formants kept. A few well-chosen rows of
// the quality table; the full sweep, with Rubber Band beside, is bench/stretch/BM_StretchTable.
#include "stretch/CheckedStretch.h"
#include "stretch/QualityRuns.h"

#include <gtest/gtest.h>

#include <string>

namespace kuvaro::test {
namespace {

constexpr double seconds = 2.0;
constexpr double rate = 44100.0;

const Steady& material(const std::string& name) {
    static const std::vector<Steady> all = steadyMaterial(seconds);
    for (const Steady& m : all) {
        if (m.name == name) {
            return m;
        }
    }
    return all.front();
}

std::string caseName(double timeRatio, double semitones, int mode) {
    std::string name = "R" + std::to_string(static_cast<int>(timeRatio * 100)) +
                       (semitones < 0 ? "Down" : "Up") +
                       std::to_string(static_cast<int>(std::abs(semitones))) + "Mode" + std::to_string(mode);
    return name;
}

std::string cleaned(std::string name) {
    for (char& c : name) {
        if (!std::isalnum(static_cast<unsigned char>(c))) {
            c = '_';
        }
    }
    return name;
}

// Steady partials after the conversion: every partial that stands clear of its neighbours within `cents` of
// its expected frequency (sour chords, a metallic bass), and no more than offDb of the energy away from the
// partials (warble, phasiness).
struct SteadyCase {
    const char* material;
    double timeRatio, semitones;
    int mode;
    double cents, offDb;
};

class SteadyPartials : public testing::TestWithParam<SteadyCase> {};

TEST_P(SteadyPartials, StayInTuneWithoutWarble) {
    const SteadyCase& k = GetParam();
    const PartialScore score = convertSteady(ownStretchEngine, material(k.material), seconds, k.timeRatio,
                                             k.semitones, k.mode, rate);
    EXPECT_LE(score.worstCents, k.cents);
    EXPECT_LE(score.offDb, k.offDb);
}

// Both modes meet the 2-cent and -30 dB targets.
const SteadyCase steadyCases[] = {
    {"bass E1 30 partials", 0.5, 0, 3, 2.0, -30.0},
    {"bass E1 30 partials", 1.0, -5, 3, 2.0, -30.0},
    {"bass E1 30 partials", 0.75, 12, 3, 2.0, -30.0},
    {"triad C2", 2.0, 0, 3, 2.0, -30.0},
    {"triad C3", 1.0, 7, 3, 2.0, -30.0},
    {"triad C4", 0.5, 0, 3, 2.0, -30.0},
    {"cluster C4 D4 E4", 4.0, 0, 3, 2.0, -30.0},
    {"beating 220+280", 1.0, -12, 3, 2.0, -30.0},
    {"beating 440+530", 2.0, 0, 3, 2.0, -30.0},
    {"bass E1 30 partials", 0.5, 0, 1, 2.0, -30.0},
    {"bass E1 30 partials", 1.0, 7, 1, 2.0, -30.0},
    {"triad C2", 0.5, 0, 1, 2.0, -30.0},
    {"triad C3", 4.0, 0, 1, 2.0, -30.0},
    {"cluster C4 D4 E4", 0.5, 0, 1, 2.0, -30.0},
    {"beating 220+280", 1.0, 7, 1, 2.0, -30.0},
    {"triad C5", 1.0, 12, 1, 2.0, -30.0},
    {"triad C2", 2.0, 0, 1, 2.0, -30.0},
    {"triad C5", 1.0, 7, 3, 2.0, -30.0},
};

INSTANTIATE_TEST_SUITE_P(Table, SteadyPartials, testing::ValuesIn(steadyCases),
                         [](const testing::TestParamInfo<SteadyCase>& info) {
                             return cleaned(info.param.material) + "_" +
                                    caseName(info.param.timeRatio, info.param.semitones, info.param.mode);
                         });

// A tone right on the frequency where two of a mode's bands cross over is played by both, half each: it
// keeps its level only if the two agree on its phase (where they did not, a 1.5 kHz tone squeezed to half its
// length in the finer mode came out silent).
struct CrossoverCase {
    double frequency;
    int mode;
};

class Crossover : public testing::TestWithParam<CrossoverCase> {};

TEST_P(Crossover, ToneKeepsItsLevel) {
    const CrossoverCase& k = GetParam();
    const std::vector<float> x = tone(k.frequency, static_cast<int>(rate), rate, 0.5);
    for (const double timeRatio : {0.5, 0.6}) {
        const StretchResult result =
            driveStretch(ownStretchEngine, Channels{x},
                         StretchRequest{timeRatio, 1.0, 1.0, k.mode, static_cast<float>(rate)});
        const std::vector<float>& y = result.output[0];
        // from a tenth of the way in to a tenth before the end, in eight blocks
        const std::size_t block = y.size() / 10;
        for (std::size_t b = 1; b < 9; ++b) {
            const double db =
                20.0 * std::log10(std::max(rms(y, b * block, (b + 1) * block), 1e-9) / rms(x, 0, x.size()));
            EXPECT_NEAR(db, 0.0, 0.5) << "R " << timeRatio << ", block " << b;
        }
    }
}

const CrossoverCase crossoverCases[] = {{450.0, 1}, {3000.0, 1}, {1500.0, 3}, {4000.0, 3}};

INSTANTIATE_TEST_SUITE_P(Bands, Crossover, testing::ValuesIn(crossoverCases),
                         [](const testing::TestParamInfo<CrossoverCase>& info) {
                             return "Hz" + std::to_string(static_cast<int>(info.param.frequency)) + "Mode" +
                                    std::to_string(info.param.mode);
                         });

// Steady sound has no attacks: a loop of any of the steady material, started at any of eight points of
// itself, gives our detector no onset (each would force an unstretched stretch and a phase reset, and a
// sustained chord would flutter).
TEST(StretchOnsets, NoneInSteadyLoopsFromAnyStart) {
    for (const Steady& m : steadyMaterial(seconds)) {
        const std::vector<float> x = render(m.partials, static_cast<int>(seconds * rate), rate);
        for (int k = 0; k < 8; ++k) {
            EXPECT_EQ(ownOnsetsOfLoop(rotated(x, k / 8.0), rate).size(), 0u)
                << m.name << " from " << k << "/8";
        }
    }
}

// Every hit of the click track and of the drum loop (low kicks, noise snares, top-only hats) is found within
// 5 ms, and nothing else is.
TEST(StretchOnsets, EveryHitFoundAndNothingElse) {
    for (const bool clicks : {true, false}) {
        const HitFinding f = ownFindsHits(clicks ? clickGrid() : drumGrid(), 4.0, rate);
        EXPECT_EQ(f.missed, 0) << (clicks ? "clicks" : "drums");
        EXPECT_EQ(f.extra, 0) << (clicks ? "clicks" : "drums");
    }
}

// Hits against the grid rendered directly at the new tempo: on time (a loop that drags), as sharp as
// rendered (a soft, flammed attack), silent before (a smear ahead of the hit), at full level.
struct HitCase {
    bool clicks;
    double timeRatio;
    int mode;
    double onsetMs, riseMs, preEchoDb, peakDb;
};

class Hits : public testing::TestWithParam<HitCase> {};

TEST_P(Hits, LandOnTimeAndKeepTheirShape) {
    const HitCase& k = GetParam();
    const HitScore score =
        convertHits(ownStretchEngine, k.clicks ? clickGrid() : drumGrid(), 4.0, k.timeRatio, k.mode, rate);
    EXPECT_LE(score.worstOnsetMs, k.onsetMs);
    EXPECT_LE(score.worstRiseMs, k.riseMs);
    EXPECT_LE(score.worstPreEchoDb, k.preEchoDb);
    EXPECT_GE(score.worstPeakDb, k.peakDb);
}

// Both modes meet the targets: 1 ms, 0.2 ms, -60 dB.
const HitCase hitCases[] = {
    {true, 0.5, 1, 1.0, 0.2, -60.0, -0.5},  {false, 0.5, 1, 1.0, 0.2, -60.0, -0.5},
    {false, 0.8, 1, 1.0, 0.2, -60.0, -0.5}, {false, 2.0, 1, 1.0, 0.2, -60.0, -0.5},
    {true, 4.0, 1, 1.0, 0.2, -60.0, -0.5},  {true, 0.5, 3, 1.0, 0.2, -60.0, -0.5},
    {false, 0.5, 3, 1.0, 0.2, -60.0, -0.5}, {true, 1.5, 3, 1.0, 0.2, -60.0, -0.5},
    {false, 4.0, 3, 1.0, 0.2, -60.0, -0.5},
};

INSTANTIATE_TEST_SUITE_P(Table, Hits, testing::ValuesIn(hitCases),
                         [](const testing::TestParamInfo<HitCase>& info) {
                             return std::string(info.param.clicks ? "Clicks" : "Drums") +
                                    caseName(info.param.timeRatio, 0, info.param.mode);
                         });

// A tone at 0.41 of the rate raised beyond the Nyquist frequency leaves nothing that folds back, at each
// rate a recording may have (the 88.2 and 96 kHz ones use windows twice as long).
TEST(StretchAlias, RaisedToneLeavesNoAlias) {
    for (const double r : {44100.0, 48000.0, 88200.0, 96000.0}) {
        EXPECT_LE(convertAlias(ownStretchEngine, r, 7.0, 1.0, 1), -60.0) << r << " Hz, mode 1";
        EXPECT_LE(convertAlias(ownStretchEngine, r, 12.0, 1.25, 3), -60.0) << r << " Hz, mode 3";
    }
}

// The voice shifted with its formants kept: its harmonics follow the recording's envelope at least as
// closely as Rubber Band's conversion does (a voice that turns to a chipmunk or a giant).
struct FormantCase {
    double semitones;
    int mode;
    double f0 = 140.0;
};

class Formants : public testing::TestWithParam<FormantCase> {};

TEST_P(Formants, KeptAsWellAsRubberBand) {
    const FormantCase& k = GetParam();
    const double ours = convertFormants(ownStretchEngine, k.semitones, k.mode, rate, k.f0);
    const double theirs = convertFormants(rubberBandStretchEngine, k.semitones, k.mode, rate, k.f0);
    EXPECT_LE(ours, theirs) << "ours " << ours << ", Rubber Band " << theirs;
}

// A voice at 140 Hz and one at 300 Hz (whose harmonics straddle the formants, 400 Hz apart once raised a
// fourth), in both modes, are kept at least as well.
const FormantCase formantCases[] = {
    {-12, 1},      {-5, 1},      {5, 1},        {12, 1},      {-12, 3},    {-5, 3},
    {5, 3},        {12, 3},      {-12, 1, 300}, {-5, 1, 300}, {5, 1, 300}, {12, 1, 300},
    {-12, 3, 300}, {-5, 3, 300}, {5, 3, 300},   {12, 3, 300},
};

INSTANTIATE_TEST_SUITE_P(Table, Formants, testing::ValuesIn(formantCases),
                         [](const testing::TestParamInfo<FormantCase>& info) {
                             return caseName(1.0, info.param.semitones, info.param.mode) + "F0" +
                                    std::to_string(static_cast<int>(info.param.f0));
                         });

} // namespace
} // namespace kuvaro::test
