// SPDX-License-Identifier: GPL-2.0-or-later
// The 16 kernels against the plain reference renderer, sample by sample and bit for bit, under the block's
// floating-point settings: loops across the buffer end, End below Start, Start equal to End, one-shot
// endings, starts outside the sample, both rate factors and every filter mode.
#include "engine/BlockFloatMode.h"
#include "engine/EngineFixture.h"
#include "engine/ReferenceRenderer.h"
#include "engine/RenderKernels.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace kuvaro::test {
namespace {

// Renders one voice twice, through a kernel and through the reference renderer, and demands equal
// output, voice state and noise seed after every call. compareRun sets the slot's parameters so
// that note-on selects the wanted kernel, then copies the voice; both copies read the same sample
// but keep their own gain, position and filter state. The kernel advances the shared noiseSeed
// while the reference advances a local copy. The main test goes through the kernels with each
// region, rate pair and filter mode and stops at the first fatal failure, and a last test checks
// that such a voice is audible.
struct Region {
    const char* name;
    float start;
    float end;
    bool oneShot;
    std::int32_t length;
};

// Short samples force many wraps within one call: at one sample frame per output frame, a
// 511-frame call goes through 29 frames more than 17 times.
constexpr Region kRegions[] = {
    {"loop inside", 0.2f, 0.7f, false, 301},
    {"end below start", 0.7f, 0.3f, false, 37},
    {"start equals end", 0.4f, 0.4f, false, 37},
    {"whole sample", 0.0f, 1.0f, false, 53},
    {"one-shot", 0.1f, 0.6f, true, 301},
    {"one-shot over the end", 0.8f, 0.2f, true, 301},
    {"start 1.0, end 0", 1.0f, 0.0f, false, 29},
    {"start 1.0, end 1.0", 1.0f, 1.0f, false, 29},
    {"one-shot start 0, end 0", 0.0f, 0.0f, true, 41},
};

// A host rate and a recording rate: direct kernels need them equal.
struct Rates {
    float host;
    std::int32_t recorded;
};

constexpr Rates kDirectRates[] = {{44100.0f, 44100}, {48000.0f, 48000}};
// Steps just below one, just above one and far below one: about 0.92, 1.09 and 0.23 sample frames
// per output frame.
constexpr Rates kResampledRates[] = {{48000.0f, 44100}, {44100.0f, 48000}, {96000.0f, 22050}};

// Uneven lengths put loop wraps and endings at varying places within a call. At equal rates the
// first one-shot region lasts about 150 frames, so it ends inside the 200-frame call, after 103
// frames.
constexpr std::int32_t kCallFrames[] = {1, 13, 44, 45, 200, 3, 511, 64, 7, 300, 2, 128};
constexpr float kTargets[] = {0.9f, 0.3f, 0.0f, 1.0f, 0.55f, 0.0f};

void expectSameVoice(const Voice& real, const Voice& ref, const std::string& where) {
    ASSERT_EQ(real.gain, ref.gain) << where;
    ASSERT_EQ(real.position, ref.position) << where;
    ASSERT_EQ(real.state, ref.state) << where;
    ASSERT_EQ(real.held, ref.held) << where;
    ASSERT_EQ(real.sample, ref.sample) << where;
    for (int ch = 0; ch < 2; ++ch) {
        const FilterChannel& a = real.filter.state[ch];
        const FilterChannel& b = ref.filter.state[ch];
        // Filter memory carries over into the next call, so comparing it exposes a difference
        // before it reaches the output.
        for (int s = 0; s < 4; ++s) {
            ASSERT_EQ(a.stage[s], b.stage[s]) << where << " channel " << ch << " stage " << s;
        }
        ASSERT_EQ(a.prevInput, b.prevInput) << where;
    }
}

// Plays one voice through the kernel and through the reference over a run of calls of varying lengths
// and offsets, with the target gain and the filter changing between calls as control ticks would.
void compareRun(int kernel, const Region& region, const Rates& rates, int mode) {
    // The kernel number minus one is a set of four switches: 8 for resampling, 1 for the filter, 4
    // and 2 for channel count and direction. Kernel 10 gives 9 = 8 + 1, which is resampled,
    // filtered, mono and forward.
    const ReferenceAxes axes{(kernel - 1) & 4 ? true : false, (kernel - 1) & 2 ? true : false,
                             (kernel - 1) & 8 ? true : false, (kernel - 1) & 1 ? true : false};
    const std::string where = "kernel " + std::to_string(kernel) + ", " + region.name + ", host " +
                              std::to_string(rates.host) + ", recorded " + std::to_string(rates.recorded) +
                              ", mode " + std::to_string(mode);
    // Stays alive for the whole run, so both renderers work under the same floating-point
    // settings.
    BlockFloatMode floatMode;
    EngineFixture fx;
    const int slot = 24;
    fx.engine->setSampleRate(rates.host);
    fx.loadSlot(slot,
                SampleShape{region.length, axes.stereo, rates.recorded, static_cast<std::uint32_t>(kernel)});
    fx.setParam(slot, Start, region.start);
    fx.setParam(slot, End, region.end);
    fx.setParam(slot, PbMde, region.oneShot ? 1.0f : 0.0f);
    // The values sit right at the switching points: Rever is on from 0.5, whereas FltAc is still
    // off at 0.5 and on above it.
    fx.setParam(slot, Rever, axes.reverse ? 0.5f : 0.49f);
    fx.setParam(slot, FltAc, axes.filtered ? 0.51f : 0.5f);
    // Splits mode 0..7 into two parameters: mode 5 sets FltTp to 2 and FltSl to 1.
    fx.setParam(slot, FltTp, static_cast<float>(mode / 2));
    fx.setParam(slot, FltSl, static_cast<float>(mode % 2));
    fx.engine->noteOn(0, 60, 1.0f);
    Voice real = fx.engine->voices()[0];
    // Confirms that note-on chose the kernel under test; otherwise the run would compare a
    // different one with these axes.
    ASSERT_EQ(real.render, kernelByNumber(kernel)) << where;
    // Copied before any rendering, so both voices start from the same state.
    Voice ref = real;

    std::vector<float> realOut[2];
    std::vector<float> refOut[2];
    std::uint32_t refSeed = noiseSeed.load();
    int call = 0;
    for (int round = 0; round < 3 && real.state != VoiceState::Idle; ++round) {
        for (std::int32_t frames : kCallFrames) {
            // A one-shot voice can end partway through a round, and an ended voice has no sample
            // left to render.
            if (real.state == VoiceState::Idle) {
                break;
            }
            const float target = kTargets[call % std::size(kTargets)];
            real.targetGain = ref.targetGain = target;
            if (axes.filtered) {
                // The periods 7 and 5 do not divide the twelve call lengths, so later rounds pair
                // the same length with other settings. Call 9 gets cutoff 5300, resonance 1.0 and
                // noise 0.3.
                const float cutoff = 300.0f + 2500.0f * static_cast<float>(call % 7);
                const float resonance = static_cast<float>(call % 5) * 0.25f;
                for (Voice* v : {&real, &ref}) {
                    v->filter.setCutoff(cutoff);
                    v->filter.setResonance(resonance);
                    v->filter.setNoise(0.3f * resonance);
                }
            }
            const std::int32_t offset = call % 5 == 0 ? 0 : (call * 37) % 97;
            // Leaves the offset in front and eight frames behind the rendered range. The
            // comparison covers the full size, so a write outside the range is caught too.
            const std::size_t size = static_cast<std::size_t>(offset + frames + 8);
            for (int ch = 0; ch < 2; ++ch) {
                // The nonzero fill differs per output, which exposes a kernel that overwrites or
                // swaps outputs where the reference does not.
                realOut[ch].assign(size, 0.25f * static_cast<float>(ch + 1));
                refOut[ch] = realOut[ch];
            }
            float* pair[2] = {realOut[0].data(), realOut[1].data()};
            real.render(real, pair, offset, frames, fx.engine->rateFactor());
            referenceRender(ref, axes, refOut[0].data(), refOut[1].data(), offset, frames,
                            fx.engine->rateFactor(), refSeed);
            const std::string at = where + ", call " + std::to_string(call);
            for (int ch = 0; ch < 2; ++ch) {
                for (std::size_t i = 0; i < size; ++i) {
                    ASSERT_EQ(realOut[ch][i], refOut[ch][i]) << at << ", output " << ch << ", frame " << i;
                }
            }
            expectSameVoice(real, ref, at);
            ASSERT_EQ(noiseSeed.load(), refSeed) << at;
            ++call;
        }
    }
    // Even at the slowest step, about 0.23, the first one-shot region needs some 655 output
    // frames, well within one round of 1318.
    if (region.oneShot) {
        EXPECT_EQ(real.state, VoiceState::Idle) << where << ": a one-shot voice ends";
    }
}

TEST(KernelReference, EveryKernelMatchesThePlainRendererBitForBit) {
    for (int kernel = 1; kernel <= 16; ++kernel) {
        const bool resampled = (kernel - 1) & 8;
        const bool filtered = (kernel - 1) & 1;
        for (const Region& region : kRegions) {
            // The reference keeps the temporary vector alive for the loop; a vector is used
            // because the two rate tables differ in length.
            const auto& rates =
                resampled ? std::vector<Rates>(std::begin(kResampledRates), std::end(kResampledRates))
                          : std::vector<Rates>(std::begin(kDirectRates), std::end(kDirectRates));
            for (const Rates& r : rates) {
                for (int mode = 0; mode < (filtered ? 8 : 1); ++mode) {
                    compareRun(kernel, region, r, mode);
                    // An ASSERT in compareRun leaves only that function, so without this check the
                    // remaining combinations would still run.
                    if (testing::Test::HasFatalFailure()) {
                        return;
                    }
                }
            }
        }
    }
}

// The reference renders a voice that is actually audible: the comparison above is not one of silence.
TEST(KernelReference, ComparedRunsCarrySound) {
    BlockFloatMode floatMode;
    EngineFixture fx;
    fx.loadSlot(24, SampleShape{301, true, 44100, 3});
    fx.engine->noteOn(0, 60, 1.0f);
    Voice v = fx.engine->voices()[0];
    // The kernel is called directly, with no control tick to set the gain it glides towards.
    v.targetGain = 1.0f;
    fx.clearOutputs(1000);
    v.render(v, fx.outputs(), 0, 1000, 1.0f);
    float peak = 0.0f;
    // Measures the second output, which a stereo sample has to reach as well.
    for (float s : fx.output(1)) {
        peak = std::max(peak, std::abs(s));
    }
    EXPECT_GT(peak, 0.3f);
}

} // namespace
} // namespace kuvaro::test
