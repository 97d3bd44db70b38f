// SPDX-License-Identifier: GPL-2.0-or-later
// The block loop: control ticks of host rate x 0.001 frames with the fraction carried, when queued events
// take effect, the guard, the floating-point settings and the output pairs.
#include "engine/EngineFixture.h"

#include <gtest/gtest.h>

#include <cfenv>
#include <cmath>

namespace kuvaro::test {
namespace {

// The first frame of an output that carries sound, or -1.
int firstSounding(const std::vector<float>& output) {
    // The comparison is exact, so even the tiniest value counts as sound; -0.0f compares equal to
    // 0 and counts as silence.
    for (std::size_t i = 0; i < output.size(); ++i) {
        if (output[i] != 0.0f) {
            return static_cast<int>(i);
        }
    }
    return -1;
}

TEST(BlockProcessing, HundredFramesAt44100TickAt0_45_89) {
    EngineFixture fx;
    // One slot per output pair; each note sounds from its own frame, wherever the ticks fall.
    const int times[4] = {0, 1, 88, 99};
    for (int pair = 0; pair < 4; ++pair) {
        fx.loadSlot(24 + pair, SampleShape{});
        fx.fillConstant(24 + pair, 16384);
        fx.setParam(24 + pair, Outpu, static_cast<float>(pair));
    }
    MidiList list;
    for (int pair = 0; pair < 4; ++pair) {
        list.add(times[pair], 0x90, 60 + pair, 127);
    }
    fx.engine->processMidi(list.messages(), list.count());
    fx.clearOutputs(100);
    fx.engine->process(fx.outputs(), 100);

    for (int pair = 0; pair < 4; ++pair) {
        EXPECT_EQ(firstSounding(fx.output(2 * pair)), times[pair]) << "note at " << times[pair];
    }
    EXPECT_EQ(fx.output(1), fx.output(0)) << "mono adds into both outputs of its pair";
    EXPECT_EQ(fx.engine->queue().count(), 0);
    EXPECT_EQ(fx.engine->tickCountdown(), 33.0f) << "ticks at 0, 45 and 89, the next at 133";
    // A note between ticks takes its first envelope step at its frame: each voice starts the same way.
    const float first = fx.output(0)[0];
    EXPECT_GT(first, 0.0f);
    EXPECT_EQ(fx.output(2)[1], first);
    EXPECT_EQ(fx.output(4)[88], first);
    EXPECT_EQ(fx.output(6)[99], first);
}

// A tick that falls exactly on a block's end waits for the next block's events: a note at frame 0 of the
// next block starts there, its envelope counted from that frame.
TEST(BlockProcessing, ATickOnTheBlockEndRunsWithTheNextBlocksEvents) {
    EngineFixture fx;
    fx.loadSlot(24, SampleShape{});
    fx.fillConstant(24, 16384);
    fx.clearOutputs(89);
    fx.engine->process(fx.outputs(), 89); // ticks at 0 and 45; the one at 89 (88.2) falls on the block's end
    EXPECT_EQ(fx.engine->tickCountdown(), 0.0f);
    MidiList list;
    list.add(0, 0x90, 60, 127);
    fx.engine->processMidi(list.messages(), list.count());
    fx.clearOutputs(64);
    fx.engine->process(fx.outputs(), 64);
    EXPECT_EQ(firstSounding(fx.output(0)), 0);
    // The tick at 89 (88.2) comes before the note; then a step at the note's frame and, at the tick at 133
    // (132.3), the share of one that the 43.3 frames to it make.
    EXPECT_NEAR(fx.engine->voices()[0].phase, (1.0f + 43.3f / 44.1f) * fx.engine->voices()[0].attackStep,
                1e-6f);
    EXPECT_EQ(fx.engine->tickCountdown(), 24.0f) << "ticks at 89 and 133, the next at 177";
}

// The same voice started at every frame of a tick's window: every one sounds from its own frame with the
// same first frames, and its envelope reaches the same level after the same number of ticks.
TEST(BlockProcessing, ANoteStartsAtItsFrameWhateverTheTickPhase) {
    std::vector<float> reference;
    for (int time = 0; time < 88; ++time) {
        if (time == 44) {
            continue; // the tick's exact time is 44.1: the note takes that tenth of a frame's share at once
        }
        EngineFixture fx;
        fx.loadSlot(24, SampleShape{});
        fx.fillConstant(24, 16384);
        MidiList list;
        list.add(time, 0x90, 60, 127);
        fx.engine->processMidi(list.messages(), list.count());
        fx.clearOutputs(200);
        fx.engine->process(fx.outputs(), 200);
        const std::vector<float>& out = fx.output(0);
        ASSERT_EQ(firstSounding(out), time);
        // Up to the voice's next tick, its frames are those of a note started on a tick.
        const int nextTick = time < 44 ? 44 : 88;
        const std::vector<float> head(out.begin() + time, out.begin() + nextTick);
        if (reference.empty()) {
            reference = head;
        }
        for (std::size_t i = 0; i < head.size(); ++i) {
            ASSERT_EQ(head[i], reference[i]) << "note at " << time << ", frame " << i;
        }
    }
}

// A note-off begins the release at its own frame: the frames before it and at it are those of the held
// note, the glide toward the release's gain shows from the next one.
TEST(BlockProcessing, ANoteOffReleasesAtItsFrame) {
    for (int time : {0, 13, 44, 60, 87, 98}) {
        EngineFixture held;
        EngineFixture released;
        for (EngineFixture* fx : {&held, &released}) {
            fx->loadSlot(24, SampleShape{});
            fx->fillConstant(24, 16384);
            fx->engine->noteOn(0, 60, 1.0f);
            fx->clearOutputs(100);
            fx->engine->process(fx->outputs(), 100);
        }
        MidiList list;
        list.add(time, 0x80, 60, 0);
        released.engine->processMidi(list.messages(), list.count());
        for (EngineFixture* fx : {&held, &released}) {
            fx->clearOutputs(100);
            fx->engine->process(fx->outputs(), 100);
        }
        int firstDifference = -1;
        for (int i = 0; i < 100 && firstDifference < 0; ++i) {
            if (held.output(0)[i] != released.output(0)[i]) {
                firstDifference = i;
            }
        }
        EXPECT_EQ(firstDifference, time + 1) << "note-off at " << time;
        EXPECT_EQ(released.engine->voices()[0].state, VoiceState::Release);
    }
}

// The envelope follows the time since its note event wherever the ticks fall: a release lasts the same
// number of frames, and ends on its own frame, whatever the frame of its note-off.
TEST(BlockProcessing, AReleaseLastsAsLongWhereverItsNoteOffFalls) {
    int length = -1;
    for (int time = 0; time < 90; ++time) {
        EngineFixture fx;
        fx.loadSlot(24, SampleShape{});
        fx.fillConstant(24, 16384);
        fx.engine->noteOn(0, 60, 1.0f);
        fx.clearOutputs(100);
        fx.engine->process(fx.outputs(), 100);
        MidiList list;
        list.add(time, 0x80, 60, 0);
        fx.engine->processMidi(list.messages(), list.count());
        fx.clearOutputs(1000);
        fx.engine->process(fx.outputs(), 1000);
        int silentFrom = -1;
        for (int i = 999; i >= 0 && silentFrom < 0; --i) {
            if (fx.output(0)[static_cast<std::size_t>(i)] != 0.0f) {
                silentFrom = i + 1;
            }
        }
        ASSERT_EQ(fx.engine->voices()[0].state, VoiceState::Idle);
        if (length < 0) {
            length = silentFrom - time;
            EXPECT_EQ(length, 397) << "nine more steps of 44.1 frames after the note-off's own";
        }
        EXPECT_EQ(silentFrom - time, length) << "note-off at " << time;
    }
}

// Controllers keep the tick: volume 0 at frame 50 changes nothing before the tick at 88.
TEST(BlockProcessing, ControllersTakeEffectAtTheNextTick) {
    EngineFixture plain;
    EngineFixture quiet;
    for (EngineFixture* fx : {&plain, &quiet}) {
        fx->loadSlot(24, SampleShape{});
        fx->fillConstant(24, 16384);
        fx->engine->noteOn(0, 60, 1.0f);
        fx->clearOutputs(100);
        fx->engine->process(fx->outputs(), 100); // ticks at 0, 44 and 88; the next block's at 32, 76
    }
    MidiList list;
    list.add(50, 0xB0, 7, 0);
    quiet.engine->processMidi(list.messages(), list.count());
    for (EngineFixture* fx : {&plain, &quiet}) {
        fx->clearOutputs(100);
        fx->engine->process(fx->outputs(), 100);
    }
    int firstDifference = -1;
    for (int i = 0; i < 100 && firstDifference < 0; ++i) {
        if (plain.output(0)[i] != quiet.output(0)[i]) {
            firstDifference = i;
        }
    }
    EXPECT_EQ(firstDifference, 78)
        << "the tick at 77 (176.4) lowers the target; its frame keeps the old gain";
}

TEST(BlockProcessing, TheGridIsTheSameInBlocksOfAnySize) {
    EngineFixture whole;
    whole.clearOutputs(300);
    whole.engine->process(whole.outputs(), 300);
    EngineFixture split;
    split.clearOutputs(300);
    for (std::int32_t frames : {37, 63, 1, 99, 100}) {
        split.engine->process(split.outputs(), frames);
    }
    EXPECT_EQ(whole.engine->tickCountdown(), 9.0f) << "tick 7 at 309 (308.7)";
    EXPECT_EQ(split.engine->tickCountdown(), whole.engine->tickCountdown());
}

TEST(BlockProcessing, ZeroFramesApplyNoEventAndRunNoTick) {
    EngineFixture fx;
    fx.loadSlot(24, SampleShape{});
    MidiList list;
    list.add(0, 0x90, 60, 127);
    fx.engine->processMidi(list.messages(), list.count());
    fx.clearOutputs(1);
    fx.engine->process(fx.outputs(), 0);
    fx.engine->process(fx.outputs(), -5);
    EXPECT_EQ(fx.engine->queue().count(), 1);
    EXPECT_EQ(fx.engine->tickCountdown(), 0.0f);
    EXPECT_EQ(countVoices(*fx.engine, VoiceState::Idle), kVoiceCount);
}

TEST(BlockProcessing, AHeldGuardLeavesOutputsAndQueueAlone) {
    EngineFixture fx;
    fx.loadSlot(24, SampleShape{});
    fx.engine->noteOn(0, 60, 1.0f);
    MidiList list;
    list.add(0, 0x90, 60, 127);
    fx.engine->processMidi(list.messages(), list.count());
    fx.clearOutputs(64);
    std::vector<std::vector<float>> before;
    for (int i = 0; i < 8; ++i) {
        fx.outputs()[i][3] = 0.5f + static_cast<float>(i);
        before.push_back(fx.output(i));
    }
    fx.guard.enter();
    fx.engine->process(fx.outputs(), 64);
    EXPECT_TRUE(fx.guard.skipped());
    fx.guard.leave();
    for (int i = 0; i < 8; ++i) {
        EXPECT_EQ(fx.output(i), before[i]);
    }
    EXPECT_EQ(fx.engine->queue().count(), 1);
    EXPECT_EQ(fx.engine->tickCountdown(), 0.0f);

    fx.engine->process(fx.outputs(), 64);
    EXPECT_FALSE(fx.guard.skipped());
    EXPECT_FALSE(fx.guard.inProcess());
    EXPECT_EQ(fx.engine->queue().count(), 0);
}

// The handler is a plain function and cannot capture, so it reports through these two variables;
// -1 means it has not run.
int roundingSeen = -1;
int programSeen = -1;

void recordProgramChange(void* owner, int program) {
    roundingSeen = std::fegetround();
    programSeen = program;
    // 0.25 has an exact binary form, so the test can compare the stored value for equality.
    static_cast<EngineFixture*>(owner)->program.setParam(0, Volum, 0.25f);
}

TEST(BlockProcessing, ProgramChangeZeroReachesTheOwnerInsideTheBlockSettings) {
    EngineFixture fx;
    fx.engine->setProgramChangeHandler(recordProgramChange, &fx);
    MidiList list;
    list.add(0, 0xC0, 1, 0);
    fx.engine->processMidi(list.messages(), list.count());
    EXPECT_EQ(fx.engine->queue().count(), 0) << "program 1 is ignored";
    list.clear();
    list.add(0, 0xC3, 0, 0);
    fx.engine->processMidi(list.messages(), list.count());
    fx.clearOutputs(32);
    ASSERT_EQ(std::fesetround(FE_UPWARD), 0);
    fx.engine->process(fx.outputs(), 32);
    EXPECT_EQ(std::fegetround(), FE_UPWARD) << "the caller's rounding is restored";
    std::fesetround(FE_TONEAREST);
    EXPECT_EQ(programSeen, 0);
    EXPECT_EQ(roundingSeen, FE_TOWARDZERO);
    EXPECT_EQ(fx.program.param(0, Volum), 0.25f);
}

TEST(BlockProcessing, ExceptionsStayMaskedAndFlagsOfTheCallerSurvive) {
    EngineFixture fx;
    fx.loadSlot(24, SampleShape{});
    fx.engine->noteOn(0, 60, 1.0f);
    // Flags left by the set-up above are cleared, so a flag found after the block could only come
    // from the block. Inexact is the one to look for, since almost every rounded result raises it.
    std::feclearexcept(FE_ALL_EXCEPT);
    fx.clearOutputs(256);
    fx.engine->process(fx.outputs(), 256);
    EXPECT_EQ(std::fetestexcept(FE_INEXACT), 0) << "flags raised in the block are not left behind";
}

TEST(BlockProcessing, OutputPairsFollowOutpu) {
    const struct {
        float outpu;
        // The first output is twice the parameter without its fraction, kept within 0 to 6: 0.6
        // gives 1.2 and so outputs 1 and 2, 5 ends at 6, and NAN counts as 0.
        int first;
    } cases[] = {{0.0f, 0}, {1.0f, 2}, {2.0f, 4}, {3.0f, 6}, {0.6f, 1}, {5.0f, 6}, {-2.0f, 0}, {NAN, 0}};
    for (const auto& c : cases) {
        EngineFixture fx;
        fx.loadSlot(24, SampleShape{64, true, 44100, 9});
        fx.setParam(24, Outpu, c.outpu);
        fx.engine->noteOn(0, 60, 1.0f);
        fx.engine->tickVoices();
        fx.clearOutputs(128);
        fx.engine->process(fx.outputs(), 128);
        for (int out = 0; out < 8; ++out) {
            const bool sounds = firstSounding(fx.output(out)) >= 0;
            // This checks both directions: the two chosen outputs must sound and the other six
            // must stay silent.
            EXPECT_EQ(sounds, out == c.first || out == c.first + 1)
                << "Outpu " << c.outpu << ", output " << out;
        }
        EXPECT_NE(fx.output(c.first), fx.output(c.first + 1)) << "stereo: one channel per output";
    }
}

TEST(BlockProcessing, KernelsAddToWhatTheHostPassed) {
    EngineFixture fx;
    fx.loadSlot(24, SampleShape{});
    fx.engine->noteOn(0, 60, 1.0f);
    fx.clearOutputs(64);
    fx.engine->process(fx.outputs(), 64);
    const std::vector<float> alone = fx.output(0);

    // The second fixture has the same seed, note and block length, so its voice makes the same
    // sound and only the buffer's starting content differs.
    EngineFixture fy;
    fy.loadSlot(24, SampleShape{});
    fy.engine->noteOn(0, 60, 1.0f);
    fy.clearOutputs(64);
    for (int i = 0; i < 64; ++i) {
        fy.outputs()[0][i] = 1.0f;
    }
    fy.engine->process(fy.outputs(), 64);
    for (int i = 0; i < 64; ++i) {
        EXPECT_FLOAT_EQ(fy.output(0)[i], 1.0f + alone[i]);
    }
}

TEST(BlockProcessing, AnEventTimeBeyondEveryBlockDoesNotHoldBackTheQueue) {
    EngineFixture fx;
    fx.loadSlot(24, SampleShape{});
    fx.loadSlot(25, SampleShape{});
    MidiList list;
    list.add(1000000, 0x90, 60, 127).add(0, 0x90, 61, 127);
    fx.engine->processMidi(list.messages(), list.count());
    fx.clearOutputs(64);
    fx.engine->process(fx.outputs(), 64);
    fx.engine->process(fx.outputs(), 64);
    EXPECT_EQ(fx.engine->queue().count(), 0);
    EXPECT_EQ(countVoices(*fx.engine, VoiceState::Idle), kVoiceCount - 2);
}

TEST(BlockProcessing, EditorKeysArriveAtTheNextBlock) {
    EngineFixture fx;
    fx.loadSlot(30, SampleShape{});
    fx.engine->setEditorOpen(true);
    fx.engine->keyboardNote(66, 1.0f);
    // The key has only been handed over; no voice starts until a block picks it up.
    EXPECT_EQ(countVoices(*fx.engine, VoiceState::Idle), kVoiceCount);
    fx.clearOutputs(32);
    fx.engine->process(fx.outputs(), 32);
    EXPECT_EQ(fx.engine->lastPlayedNote(), 66);
    const VoiceView view = fx.engine->voiceView(0);
    EXPECT_TRUE(view.held);
    EXPECT_EQ(view.note, 66);
    EXPECT_EQ(view.sample, &fx.table.entries[30]);
    EXPECT_EQ(fx.engine->voices()[0].velocity, 1.0f);
    // Velocity 0 is the key-up. The first block used 32 of the tick's 44.1 frames, so the second
    // has a tick at its frame 12 where the release can take effect.
    fx.engine->keyboardNote(66, 0.0f);
    fx.engine->process(fx.outputs(), 32);
    EXPECT_EQ(fx.engine->voices()[0].state, VoiceState::Release);
    EXPECT_FALSE(fx.engine->voiceView(0).held);
}

TEST(BlockProcessing, AFullKeyboardRingDropsNotesWithoutWaiting) {
    EngineFixture fx;
    for (int i = 0; i < 1000; ++i) {
        fx.engine->keyboardNote(60, 1.0f);
    }
    fx.clearOutputs(8);
    fx.engine->process(fx.outputs(), 8);
    // 256 were taken; the first tick applied them all, the rest were dropped.
    EXPECT_EQ(fx.engine->queue().count(), 0);
    // This block covers frames 8 to 15 and has no tick, so any notes handed over late would still
    // be waiting in the queue.
    fx.engine->process(fx.outputs(), 8);
    EXPECT_EQ(fx.engine->queue().count(), 0);
}

TEST(BlockProcessing, SampleRateSetsRateFactorAndTickLength) {
    EngineFixture fx;
    fx.engine->setSampleRate(48000.0f);
    // The factor is 44100 / 48000 = 0.91875.
    EXPECT_FLOAT_EQ(fx.engine->rateFactor(), 0.91875f);
    fx.clearOutputs(100);
    fx.engine->process(fx.outputs(), 100);
    // A tick now lasts 48 frames: ticks at 0, 48 and 96, the next at 144, which leaves 44.
    EXPECT_NEAR(fx.engine->tickCountdown(), 48.0f * 3 - 100.0f, 1e-3f);
    // Rates no host uses are bounded, so a tick always lasts at least one frame.
    fx.engine->setSampleRate(0.0f);
    EXPECT_EQ(fx.engine->sampleRate(), 1000.0f);
    fx.engine->setSampleRate(NAN);
    EXPECT_EQ(fx.engine->sampleRate(), 1000.0f);
    // At 1000 Hz a tick is 1000 x 0.001 = 1 frame, the shortest there is; the call has to come to
    // an end at that length too.
    fx.engine->process(fx.outputs(), 100);
}

} // namespace
} // namespace kuvaro::test
