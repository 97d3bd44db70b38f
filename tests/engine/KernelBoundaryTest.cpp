// SPDX-License-Identifier: GPL-2.0-or-later
// The kernels' boundaries on worked examples: the overshoot carried past the end point, a one-shot voice
// ending mid-block, and the play order across the buffer end.
#include "engine/BlockFloatMode.h"
#include "engine/EngineFixture.h"

#include <gtest/gtest.h>

namespace kuvaro::test {
namespace {

// A voice of slot 24 as note-on sets it up, with gain 1 from the start.
Voice startVoice(EngineFixture& fx, float start, float end, bool oneShot, bool reverse) {
    fx.setParam(24, Start, start);
    fx.setParam(24, End, end);
    fx.setParam(24, PbMde, oneShot ? 1.0f : 0.0f);
    fx.setParam(24, Rever, reverse ? 1.0f : 0.0f);
    fx.engine->zeroVoices();
    fx.engine->noteOn(0, 60, 1.0f);
    Voice v = fx.engine->voices()[0];
    v.gain = 1.0f;
    v.targetGain = 1.0f;
    return v;
}

TEST(KernelBoundary, OvershootPastTheEndCarriesToTheLoopStart) {
    BlockFloatMode floatMode;
    EngineFixture fx;
    fx.engine->setSampleRate(49000.0f); // 44100 / 49000 = 0.9 frames per output frame
    fx.loadSlot(24, SampleShape{100});
    Voice v = startVoice(fx, 0.02f, 0.1f, false, false);
    ASSERT_NEAR(v.step, 0.9f, 1e-6f);
    v.position = 8.6;
    fx.clearOutputs(4);
    v.render(v, fx.outputs(), 0, 2, fx.engine->rateFactor()); // 8.6 -> 9.5 -> 10.4, 0.4 past End
    EXPECT_NEAR(v.position, 2.0 + 0.4, 1e-5);
}

TEST(KernelBoundary, AOneShotVoiceEndsMidBlockAndAddsNothingAfter) {
    for (bool reverse : {false, true}) {
        BlockFloatMode floatMode;
        EngineFixture fx;
        fx.loadSlot(24, SampleShape{100});
        fx.fillConstant(24, 16384);
        Voice v = startVoice(fx, 0.5f, 0.8f, true, reverse);
        fx.clearOutputs(64);
        v.render(v, fx.outputs(), 0, 64, 1.0f);
        EXPECT_EQ(v.state, VoiceState::Idle);
        EXPECT_EQ(v.held, 0);
        EXPECT_EQ(v.sample, nullptr);
        // 30 frames from 50 to 80 forward; from 79.999 down past 50 reverse.
        for (int i = 0; i < 64; ++i) {
            EXPECT_EQ(fx.output(0)[i] != 0.0f, i < 30) << "reverse " << reverse << ", frame " << i;
        }
    }
}

// Each sample frame holds its own index, so the output shows the order in which frames were played.
TEST(KernelBoundary, EndBelowStartPlaysOverTheBufferEnd) {
    BlockFloatMode floatMode;
    EngineFixture fx;
    const LoadedSample& sample = fx.loadSlot(24, SampleShape{8});
    auto* data = const_cast<std::int16_t*>(sample.data);
    for (int i = -1; i < 10; ++i) {
        data[i] = static_cast<std::int16_t>(i * 100);
    }
    Voice v = startVoice(fx, 0.75f, 0.25f, false, false);
    fx.clearOutputs(12);
    v.render(v, fx.outputs(), 0, 12, 1.0f);
    const int expected[12] = {6, 7, 0, 1, 6, 7, 0, 1, 6, 7, 0, 1};
    for (int i = 0; i < 12; ++i) {
        EXPECT_FLOAT_EQ(fx.output(0)[i], expected[i] * 100 / 32768.0f) << i;
    }

    Voice r = startVoice(fx, 0.75f, 0.25f, false, true); // reverse: from End down, over frame 0, to Start
    fx.clearOutputs(10);
    r.render(r, fx.outputs(), 0, 10, 1.0f);
    const int backwards[10] = {1, 0, 7, 6, 1, 0, 7, 6, 1, 0};
    for (int i = 0; i < 10; ++i) {
        EXPECT_FLOAT_EQ(fx.output(0)[i], backwards[i] * 100 / 32768.0f) << i;
    }
}

TEST(KernelBoundary, StartEqualToEndLoopsTheWholeSampleFromStart) {
    BlockFloatMode floatMode;
    EngineFixture fx;
    const LoadedSample& sample = fx.loadSlot(24, SampleShape{5});
    auto* data = const_cast<std::int16_t*>(sample.data);
    for (int i = 0; i < 5; ++i) {
        data[i] = static_cast<std::int16_t>(i * 100);
    }
    Voice v = startVoice(fx, 0.4f, 0.4f, false, false);
    EXPECT_EQ(v.endPoint, 2.0f);
    fx.clearOutputs(11);
    v.render(v, fx.outputs(), 0, 11, 1.0f);
    const int expected[11] = {2, 3, 4, 0, 1, 2, 3, 4, 0, 1, 2};
    for (int i = 0; i < 11; ++i) {
        EXPECT_FLOAT_EQ(fx.output(0)[i], expected[i] * 100 / 32768.0f) << i;
    }
}

} // namespace
} // namespace kuvaro::test
