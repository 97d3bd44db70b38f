// SPDX-License-Identifier: GPL-2.0-or-later
// tickVoices (envelope, target gain, controller scales) and the voice filter's coefficients.
#include "engine/BlockFloatMode.h"
#include "engine/EngineFixture.h"
#include "engine/ReferenceRenderer.h"

#include <gtest/gtest.h>

#include <cmath>

namespace kuvaro::test {
namespace {

// Ticks until the voice leaves its state.
int ticksInState(SoundEngine& engine, int voice, VoiceState state) {
    // The tick that changes the state is counted too. The limit ends the loop for a voice that
    // never leaves its state; the longest envelope, 8010 ticks, is far below it.
    int ticks = 0;
    while (engine.voices()[voice].state == state && ticks < 100000) {
        engine.tickVoices();
        ++ticks;
    }
    return ticks;
}

// The length is attac cubed x the controller's scale x 8000 + 10 ticks: 0.5 gives 0.125 x 8000 +
// 10 = 1010. The 10 remains when parameter or controller is 0, and NAN acts like 0.
TEST(Envelope, AttackLengthIsCubicInTheParameter) {
    const struct {
        float attac, ccAttack;
        int ticks;
    } cases[] = {{0.0f, 1.0f, 10}, {1.0f, 1.0f, 8010}, {0.5f, 1.0f, 1010}, {1.0f, 0.0f, 10}, {NAN, 1.0f, 10}};
    for (const auto& c : cases) {
        EngineFixture fx;
        fx.loadSlot(24, SampleShape{});
        fx.setParam(24, Attac, c.attac);
        if (c.ccAttack != 1.0f) {
            fx.engine->dispatchEvent(QueuedEvent{0, kEventController, 0, -1, 73, 0, c.ccAttack});
        }
        fx.engine->noteOn(0, 60, 1.0f);
        // The tick on which phase reaches 1 is the last one in Attack; float sums may land one tick either
        // way.
        EXPECT_NEAR(ticksInState(*fx.engine, 0, VoiceState::Attack), c.ticks, 1) << c.attac;
        EXPECT_EQ(fx.engine->voices()[0].state, VoiceState::Sustain);
    }
}

TEST(Envelope, SustainGainAtVolum08IsHalf) {
    EngineFixture fx;
    fx.loadSlot(24, SampleShape{});
    fx.engine->noteOn(0, 60, 1.0f);
    ticksInState(*fx.engine, 0, VoiceState::Attack);
    // One more tick, now in Sustain, shows that the level holds at the volume.
    fx.engine->tickVoices();
    const Voice& v = fx.engine->voices()[0];
    EXPECT_FLOAT_EQ(v.level, 0.8f);
    // The gain curve at level 0.8 is 1 + 4 x (-0.2) / (3 x 0.2 + 1) = 1 - 0.8 / 1.6 = 0.5.
    EXPECT_NEAR(v.targetGain, 0.5f, 1e-6f);

    // Released from sustain, the release falls from 0.8 x 0.8.
    fx.engine->noteOff(60);
    EXPECT_FLOAT_EQ(v.releaseLevel, 0.8f);
    fx.engine->tickVoices();
    // Relea is 0 here, so each tick adds 1/10 to the phase. The level is (1 - phase) x volume x
    // releaseLevel, after one tick 0.9 x 0.8 x 0.8 = 0.576.
    EXPECT_NEAR(v.level, (1.0f - 0.1f) * 0.64f, 1e-6f);
    // One of the ten release ticks has already run. Ten float steps of 0.1 may end just below or
    // just above 1, hence the tolerance of one tick.
    EXPECT_NEAR(ticksInState(*fx.engine, 0, VoiceState::Release), 9, 1);
    EXPECT_EQ(v.state, VoiceState::Idle);
    EXPECT_FALSE(v.held);
    // An idle voice gives up its sample pointer, so it no longer refers to the table.
    EXPECT_EQ(v.sample, nullptr);
    EXPECT_EQ(v.level, 0.0f);
}

TEST(Envelope, ReleaseDuringAttackStartsFromTheLevelReached) {
    EngineFixture fx;
    fx.loadSlot(24, SampleShape{});
    fx.setParam(24, Volum, 1.0f);
    // Attac cubed x 8000 is 10 here, and with the fixed 10 that makes 20 ticks.
    fx.setParam(24, Attac, std::cbrt(10.0f / 8000.0f)); // 20 ticks: phase 0.05 a tick
    fx.engine->noteOn(0, 60, 1.0f);
    for (int i = 0; i < 10; ++i) {
        fx.engine->tickVoices();
    }
    const Voice& v = fx.engine->voices()[0];
    ASSERT_NEAR(v.phase, 0.5f, 1e-4f);
    fx.engine->noteOff(60);
    // With the volume at 1 the level equals the phase, so ten ticks of 0.05 leave 0.5 to release
    // from.
    EXPECT_NEAR(v.releaseLevel, 0.5f, 1e-4f);
    // The phase starts again at 0 because Release counts it up to 1 itself; carrying over 0.5
    // would cut the release to half its length.
    EXPECT_EQ(v.phase, 0.0f);
}

// Apart from the base row with everything at 1, each row moves one factor. Level 0.5 gives 1 - 2 /
// 2.5 = 0.2, volume acts squared (0.25), expression to the fourth power (0.0625) and velocity
// directly.
TEST(Envelope, GainCurveAndControllers) {
    const struct {
        float level, volume7, expression11, velocity, gain;
    } cases[] = {
        {0.5f, 1.0f, 1.0f, 1.0f, 0.2f},    {1.0f, 1.0f, 1.0f, 1.0f, 1.0f}, {1.0f, 0.5f, 1.0f, 1.0f, 0.25f},
        {1.0f, 1.0f, 0.5f, 1.0f, 0.0625f}, {1.0f, 1.0f, 1.0f, 0.5f, 0.5f}, {0.8f, 1.0f, 1.0f, 1.0f, 0.5f},
    };
    for (const auto& c : cases) {
        EngineFixture fx;
        fx.loadSlot(24, SampleShape{});
        fx.setParam(24, Volum, c.level);
        // The integer value stays 0 while the last field carries the scale, so the expected gains
        // also show that the engine reads the scale and not the raw value.
        fx.engine->dispatchEvent(QueuedEvent{0, kEventController, 0, -1, 7, 0, c.volume7});
        fx.engine->dispatchEvent(QueuedEvent{0, kEventController, 0, -1, 11, 0, c.expression11});
        fx.engine->noteOn(0, 60, c.velocity);
        ticksInState(*fx.engine, 0, VoiceState::Attack);
        EXPECT_NEAR(fx.engine->voices()[0].targetGain, c.gain, 1e-6f) << c.level;
    }
}

TEST(Envelope, ZeroTargetGlidesToTheFloorNotToZero) {
    // The voice is rendered without process here, so the test sets up the floating-point mode that
    // a block would provide.
    BlockFloatMode floatMode;
    EngineFixture fx;
    fx.loadSlot(24, SampleShape{64});
    fx.fillConstant(24, 32767);
    fx.engine->noteOn(0, 60, 1.0f);
    // This is a copy, so the gains can be forced and the voice rendered without touching the
    // engine's own record.
    Voice v = fx.engine->voices()[0];
    v.gain = 1.0f;
    v.targetGain = 0.0f;
    fx.clearOutputs(20000);
    v.render(v, fx.outputs(), 0, 20000, 1.0f);
    EXPECT_GT(v.gain, 0.0f);
    EXPECT_NEAR(v.gain, 1e-18f, 1e-19f);
    // A gain gliding on toward 0 would in the end become denormal, which is slow to compute with
    // on many processors; a floor near 1e-18 is still a normal float.
    EXPECT_TRUE(std::isnormal(v.gain));
}

TEST(Envelope, UnsetParametersOutOfRangeKeepTheGainFinite) {
    EngineFixture fx;
    fx.loadSlot(24, SampleShape{});
    fx.setParam(24, Volum, 1.2f);
    fx.setParam(24, Attac, -0.5f);
    fx.setParam(24, Relea, NAN);
    fx.engine->noteOn(0, 60, 1.0f);
    for (int i = 0; i < 20; ++i) {
        fx.engine->tickVoices();
    }
    fx.engine->noteOff(60);
    for (int i = 0; i < 5; ++i) {
        fx.engine->tickVoices();
        EXPECT_TRUE(std::isfinite(fx.engine->voices()[0].targetGain));
    }
}

// Controller times parameter is cubed for the cutoff, so 0.5 gives 22050 / 8 = 2756.25 Hz.
// Resonance is the plain product, and the noise is 0.3 of it: 0.5 gives 0.15.
TEST(FilterTick, CutoffAndResonanceFollowParametersAndControllers) {
    const struct {
        float cutof, cc74, reson, cc71;
        float cutoffHz, resonance, noise;
    } cases[] = {
        {1.0f, 1.0f, 0.0f, 1.0f, 22050.0f, 0.0f, 0.0f},
        {0.5f, 1.0f, 0.5f, 1.0f, 22050.0f / 8.0f, 0.5f, 0.15f},
        {1.0f, 0.0f, 1.0f, 0.5f, 0.0f, 0.5f, 0.15f},
        {1.0f, 1.0f, 1.0f, 0.0f, 22050.0f, 0.0f, 0.0f},
    };
    for (const auto& c : cases) {
        EngineFixture fx;
        fx.loadSlot(24, SampleShape{});
        fx.setParam(24, FltAc, 1.0f);
        fx.setParam(24, Cutof, c.cutof);
        fx.setParam(24, Reson, c.reson);
        fx.engine->dispatchEvent(QueuedEvent{0, kEventController, 0, -1, 74, 0, c.cc74});
        fx.engine->dispatchEvent(QueuedEvent{0, kEventController, 0, -1, 71, 0, c.cc71});
        fx.engine->noteOn(0, 60, 1.0f);
        fx.engine->tickVoices();
        const VoiceFilter& f = fx.engine->voices()[0].filter;
        EXPECT_NEAR(f.cutoff, c.cutoffHz, 0.01f);
        EXPECT_NEAR(f.resonance, c.resonance, 1e-6f);
        EXPECT_NEAR(f.noiseAmount, c.noise, 1e-6f);
        // Without resonance both must be exactly 0, not just small, so that neither feedback nor
        // noise enters the signal.
        if (c.resonance == 0.0f) {
            EXPECT_EQ(f.feedback, 0.0f);
            EXPECT_EQ(f.noiseDepth, 0.0f);
        }
    }
}

TEST(FilterTick, UnfilteredVoicesKeepTheirSetUpCoefficients) {
    EngineFixture fx;
    fx.loadSlot(24, SampleShape{});
    // 0.5 does not yet switch the filter on. Cutof is 1 from the fixture, so a tick that did
    // update the filter would leave 22050 and not 0.
    fx.setParam(24, FltAc, 0.5f);
    fx.engine->noteOn(0, 60, 1.0f);
    fx.engine->tickVoices();
    EXPECT_EQ(fx.engine->voices()[0].filter.cutoff, 0.0f);
}

TEST(VoiceFilter, WorkedValues) {
    // One filter goes through all the steps, so each setter also has to replace what the previous
    // call left. Values outside the range end at its nearest limit, and NAN ends at 0.
    VoiceFilter f{};
    f.setUp(1, 0.0f, 0.0f);
    f.setCutoff(22050.0f);
    EXPECT_NEAR(f.freq, 0.907f, 1e-6f);
    f.setCutoff(1e9f);
    EXPECT_EQ(f.cutoff, 22050.0f);
    f.setCutoff(0.0f);
    EXPECT_EQ(f.freq, 0.0f);
    EXPECT_EQ(f.k, -1.0f);
    EXPECT_EQ(f.p, 0.0f);
    f.setCutoff(-5.0f);
    EXPECT_EQ(f.cutoff, 0.0f);
    f.setResonance(3.0f);
    EXPECT_EQ(f.resonance, 1.0f);
    f.setNoise(NAN);
    EXPECT_EQ(f.noiseAmount, 0.0f);
}

TEST(VoiceFilter, CoefficientsFollowTheFormulas) {
    // The frequencies include both ends of the range and 30000, which lies above it and must come
    // back as 22050 from both sides.
    for (float hz : {0.0f, 20.0f, 440.0f, 1000.0f, 5000.0f, 12345.0f, 22050.0f, 30000.0f}) {
        for (float resonance : {0.0f, 0.3f, 1.0f}) {
            for (float noise : {0.0f, 0.3f, 1.0f}) {
                VoiceFilter f{};
                f.setUp(2, 0.0f, 0.0f);
                f.setNoise(noise);
                f.setResonance(resonance);
                f.setCutoff(hz);
                const ReferenceCoefficients r = referenceCoefficients(44100.0f, hz, resonance, noise);
                // Equality is exact, so the reference has to do its float operations in the same
                // order as the filter; a regrouped but equal formula can differ in the last bit.
                EXPECT_EQ(f.cutoff, r.cutoff);
                EXPECT_EQ(f.freq, r.freq) << hz;
                EXPECT_EQ(f.resoScale, r.resoScale) << hz;
                EXPECT_EQ(f.feedback, r.feedback) << hz;
                EXPECT_EQ(f.k, r.k) << hz;
                EXPECT_EQ(f.p, r.p) << hz;
                EXPECT_EQ(f.noiseDepth, r.noiseDepth) << hz << " " << resonance << " " << noise;
            }
        }
    }
}

// A closed filter takes in nothing: its low-pass outputs stay 0 for a voice started that way.
TEST(VoiceFilter, ZeroCutoffSilencesLowPassModes) {
    BlockFloatMode floatMode;
    for (float slope : {0.0f, 1.0f}) {
        EngineFixture fx;
        fx.loadSlot(24, SampleShape{64, true, 44100, 5});
        fx.setParam(24, FltAc, 1.0f);
        fx.setParam(24, FltSl, slope);
        // Full resonance brings in feedback and noise as well, and these must not be heard through
        // the closed filter either.
        fx.setParam(24, Reson, 1.0f);
        // The controller is set before the note, so the voice's first tick already computes a
        // cutoff of 0 and no sound gets into the filter's memory.
        fx.engine->dispatchEvent(QueuedEvent{0, kEventController, 0, -1, 74, 0, 0.0f});
        fx.engine->noteOn(0, 60, 1.0f);
        fx.clearOutputs(2000);
        fx.engine->process(fx.outputs(), 2000);
        for (int out = 0; out < 2; ++out) {
            for (float s : fx.output(out)) {
                ASSERT_EQ(s, 0.0f);
            }
        }
    }
}

// The generator is shared: two filtered frames advance it by the frames' channel count.
TEST(VoiceFilter, NoiseSeedAdvancesOncePerChannelFrame) {
    std::uint32_t seed = 22222;
    VoiceFilter f{};
    f.setUp(2, 0.0f, 0.0f);
    float l = 0.5f;
    float r = 0.25f;
    f.processStereo(l, r, seed);
    // Two steps for the stereo frame and one for the mono frame make the three steps replayed
    // below.
    f.processMono(l, seed);
    std::uint32_t expected = 22222;
    for (int i = 0; i < 3; ++i) {
        expected = expected * 196314165u + 907633515u;
    }
    EXPECT_EQ(seed, expected);
}

} // namespace
} // namespace kuvaro::test

namespace kuvaro::test {
namespace {

// One control tick for one voice, written out from the formulas, on a copy of the record.
void referenceTick(Voice& v, float attac, float relea, float cutof, float reson, const ControllerScales& cc) {
    // The engine's results are compared with these bit for bit, so the grouping of the products
    // matters as much as the formulas. Do not simplify the expressions.
    const int ch = v.channel;
    // The steps are worked out anew on each tick, so a controller moved during a note changes the
    // rest of its envelope. The added 10 sets the shortest length.
    v.attackStep = 1.0f / (attac * attac * attac * cc.ccAttack[ch] * 8000.0f + 10.0f);
    v.releaseStep = 1.0f / (relea * relea * relea * cc.ccRelease[ch] * 8000.0f + 10.0f);
    if (v.state == VoiceState::Attack) {
        v.phase += v.attackStep;
        if (v.phase >= 1.0f) {
            v.phase = 0.0f;
            v.state = VoiceState::Sustain;
            v.level = v.volume;
        } else {
            v.level = v.phase * v.volume;
        }
    } else if (v.state == VoiceState::Sustain) {
        v.level = v.volume;
    } else if (v.state == VoiceState::Release) {
        v.phase += v.releaseStep;
        if (v.phase >= 1.0f) {
            v.state = VoiceState::Idle;
            v.held = 0;
            v.sample = nullptr;
            // Level 0 makes the curve below 1 - 4 / 4 = 0, so the target gain is 0 on the very
            // tick the voice goes idle.
            v.level = 0.0f;
        } else {
            v.level = (1.0f - v.phase) * v.volume * v.releaseLevel;
        }
    }
    const float s = 1.0f + 4.0f * (v.level - 1.0f) / (3.0f * (1.0f - v.level) + 1.0f);
    const float e = cc.ccExpression[ch];
    const float vol = cc.ccVolume[ch];
    v.targetGain = s * (e * e * e * e) * (vol * vol) * v.velocity;
    if (v.filterOn) {
        const float c = cc.ccCutoff[ch] * cutof;
        const ReferenceCoefficients r = referenceCoefficients(
            44100.0f, c * c * c * 22050.0f, cc.ccResonance[ch] * reson, 0.3f * cc.ccResonance[ch] * reson);
        // The coefficients are copied field by field and not set through the filter's own setters;
        // otherwise the reference would repeat the code it is there to check.
        v.filter.cutoff = r.cutoff;
        v.filter.freq = r.freq;
        v.filter.resoScale = r.resoScale;
        v.filter.resonance = r.resonance;
        v.filter.noiseAmount = r.noiseAmount;
        v.filter.feedback = r.feedback;
        v.filter.k = r.k;
        v.filter.p = r.p;
        v.filter.noiseDepth = r.noiseDepth;
    }
}

TEST(TickVoices, EveryTickFollowsTheFormulasExactly) {
    const struct {
        float attac, relea, volum, cutof, reson, velocity;
        int cc7, cc11, cc71, cc72, cc73, cc74;
    } cases[] = {
        {0.0f, 0.0f, 0.8f, 1.0f, 0.0f, 1.0f, 127, 127, 127, 127, 127, 127},
        {0.3f, 0.6f, 0.7f, 0.4f, 0.9f, 0.5f, 100, 90, 64, 127, 127, 80},
        {0.15f, 0.2f, 1.0f, 0.8f, 0.5f, 0.25f, 127, 127, 30, 60, 40, 127},
    };
    for (const auto& c : cases) {
        // The mode covers the engine and the reference alike. Different rounding on the two sides
        // would break the exact comparisons.
        BlockFloatMode floatMode;
        EngineFixture fx;
        fx.loadSlot(24, SampleShape{});
        fx.setParam(24, Attac, c.attac);
        fx.setParam(24, Relea, c.relea);
        fx.setParam(24, Volum, c.volum);
        fx.setParam(24, Cutof, c.cutof);
        fx.setParam(24, Reson, c.reson);
        fx.setParam(24, FltAc, 1.0f);
        const int numbers[6] = {7, 11, 71, 72, 73, 74};
        const int values[6] = {c.cc7, c.cc11, c.cc71, c.cc72, c.cc73, c.cc74};
        for (int i = 0; i < 6; ++i) {
            fx.engine->dispatchEvent(QueuedEvent{0, kEventController, 0, -1, numbers[i], values[i],
                                                 static_cast<float>(values[i]) / 127.0f});
        }
        fx.engine->noteOn(0, 60, c.velocity);
        // The copy is taken after noteOn, so both records start from the same state, phase and
        // velocity.
        Voice ref = fx.engine->voices()[0];
        // The limit leaves room for the longest case: release begins at tick 1200 and takes 0.6
        // cubed x 8000 + 10 = 1738 ticks, so it ends near 2938.
        for (int tick = 0; tick < 3000 && ref.state != VoiceState::Idle; ++tick) {
            // The longest attack is 0.3 cubed x 8000 + 10 = 226 ticks, so every case is in Sustain
            // by now. The note-off is repeated by hand on the copy, taking the level reached as
            // the release level.
            if (tick == 1200) {
                fx.engine->noteOff(60);
                ref.releaseLevel = ref.level;
                ref.held = 0;
                ref.state = VoiceState::Release;
                ref.phase = 0.0f;
            }
            fx.engine->tickVoices();
            referenceTick(ref, c.attac, c.relea, c.cutof, c.reson, fx.engine->controllers());
            const Voice& v = fx.engine->voices()[0];
            // The checks stop the test at the first tick that differs, because an error in phase
            // or level would carry on into the ticks after it.
            ASSERT_EQ(v.state, ref.state) << tick;
            ASSERT_EQ(v.phase, ref.phase) << tick;
            ASSERT_EQ(v.level, ref.level) << tick;
            ASSERT_EQ(v.attackStep, ref.attackStep) << tick;
            ASSERT_EQ(v.releaseStep, ref.releaseStep) << tick;
            ASSERT_EQ(v.targetGain, ref.targetGain) << tick;
            ASSERT_EQ(v.filter.cutoff, ref.filter.cutoff) << tick;
            ASSERT_EQ(v.filter.k, ref.filter.k) << tick;
            ASSERT_EQ(v.filter.p, ref.filter.p) << tick;
            ASSERT_EQ(v.filter.feedback, ref.filter.feedback) << tick;
            ASSERT_EQ(v.filter.noiseDepth, ref.filter.noiseDepth) << tick;
        }
        // This tells a finished release from a loop that merely ran into its tick limit.
        EXPECT_EQ(ref.state, VoiceState::Idle) << "the release ended";
    }
}

} // namespace
} // namespace kuvaro::test
