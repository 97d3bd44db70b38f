// SPDX-License-Identifier: GPL-2.0-or-later
// The event ring, MIDI intake and the dispatch of controllers and program changes.
#include "engine/EngineFixture.h"

#include <gtest/gtest.h>

#include <cstring>

namespace kuvaro::test {
namespace {

// Checks the path of an event in stages: the ring on its own, then MIDI bytes turned into queued
// events, then events handed straight to dispatchEvent. The ring tests label events through
// rawValue, so a lost, stale or misplaced one shows as a wrong number. A push only hands out a
// place to fill in, and the event becomes pending with commitEvent, so the two calls go in pairs.
// Intake tests read the queue before any block runs, or run a block when the effect of a queued
// controller matters.
void pushNumbered(EventQueue& queue, int count, int first) {
    for (int i = 0; i < count; ++i) {
        queue.pushEvent(0, 0).rawValue = first + i;
        queue.commitEvent();
    }
}

// Pops the numbers first..last, in that order.
void expectPopped(EventQueue& queue, int first, int last) {
    for (int expected = first; expected <= last; ++expected) {
        // A failed ASSERT leaves this helper only, not the calling test, so the caller carries on
        // with whatever is still in the ring.
        ASSERT_NE(queue.frontEvent(), nullptr) << "missing " << expected;
        ASSERT_EQ(queue.frontEvent()->rawValue, expected);
        queue.popEvent();
    }
}

TEST(EventQueue, DeliversInArrivalOrderNotByTime) {
    EventQueue queue;
    // The times are deliberately out of order: sorting would deliver 5, 17, 30 instead of 30, 5,
    // 17.
    for (int time : {30, 5, 17}) {
        queue.pushEvent(time, 0).rawValue = time;
        queue.commitEvent();
    }
    for (int expected : {30, 5, 17}) {
        ASSERT_NE(queue.frontEvent(), nullptr);
        EXPECT_EQ(queue.frontEvent()->time, expected);
        queue.popEvent();
    }
    EXPECT_EQ(queue.frontEvent(), nullptr);
}

TEST(EventQueue, PushFillsDefaultsForTheCaller) {
    EventQueue queue;
    // No commitEvent follows, so the defaults are read from the place that was handed out while
    // the ring still counts as empty.
    const QueuedEvent& e = queue.pushEvent(12, 0);
    EXPECT_EQ(e.time, 12);
    EXPECT_EQ(e.kind, kEventController);
    EXPECT_EQ(e.note, -1);
    EXPECT_EQ(e.controller, -1);
    EXPECT_EQ(queue.count(), 0) << "not pending before commit";
}

TEST(EventQueue, TheEventPushedIntoAFullRingIsPoppedFirst) {
    EventQueue queue;
    // The ring holds 1024 events. Number 1025 takes the place of number 1, which was next to be
    // popped, so it comes out ahead of 2 to 1024.
    pushNumbered(queue, 1025, 1);
    EXPECT_EQ(queue.count(), 1024);
    ASSERT_NE(queue.frontEvent(), nullptr);
    EXPECT_EQ(queue.frontEvent()->rawValue, 1025);
    queue.popEvent();
    // The rest follow in order; the first event was overwritten.
    for (int expected = 2; expected <= 1024; ++expected) {
        ASSERT_EQ(queue.frontEvent()->rawValue, expected);
        queue.popEvent();
    }
    EXPECT_EQ(queue.frontEvent(), nullptr);
}

// After an overflow the ring must still deliver new events once it has drained, and never a stale one.
TEST(EventQueue, AfterAnOverflowLaterEventsArriveIntact) {
    EventQueue queue;
    // Six overflows in a row: each new event replaces the oldest one still pending, and the replacements come
    // first, in the order they arrived.
    pushNumbered(queue, 1030, 1);
    ASSERT_EQ(queue.count(), 1024);
    expectPopped(queue, 1025, 1030);
    expectPopped(queue, 7, 1024);
    ASSERT_EQ(queue.count(), 0);
    // The labels start at 5000 so that none of them can be confused with an old event left in the
    // ring's storage.
    pushNumbered(queue, 3, 5000);
    for (int expected = 5000; expected < 5003; ++expected) {
        ASSERT_NE(queue.frontEvent(), nullptr);
        EXPECT_EQ(queue.frontEvent()->rawValue, expected);
        queue.popEvent();
    }
    // Partly drained, then refilled past full: still one consistent order.
    pushNumbered(queue, 1024, 1);
    for (int i = 0; i < 10; ++i) {
        queue.popEvent();
    }
    // After ten pops 1014 events are pending and number 11 is the oldest. The first ten pushes,
    // 2000 to 2009, fill the ring to 1024; the eleventh, 2010, replaces number 11 at the front.
    // The expected order is therefore 2010, then 12 to 1024, then 2000 to 2009.
    pushNumbered(queue, 11, 2000);
    EXPECT_EQ(queue.frontEvent()->rawValue, 2010) << "the overflowing event comes first";
    queue.popEvent();
    for (int expected = 12; expected <= 1024; ++expected) {
        ASSERT_EQ(queue.frontEvent()->rawValue, expected);
        queue.popEvent();
    }
    for (int expected = 2000; expected < 2010; ++expected) {
        ASSERT_EQ(queue.frontEvent()->rawValue, expected);
        queue.popEvent();
    }
    EXPECT_EQ(queue.count(), 0);
}

TEST(EventQueue, ResetEmptiesTheRing) {
    EventQueue queue;
    pushNumbered(queue, 7, 1);
    queue.resetQueue();
    EXPECT_EQ(queue.count(), 0);
    EXPECT_EQ(queue.frontEvent(), nullptr);
    // An event pushed after the reset must be the front one, with none of the seven dropped events
    // ahead of it.
    pushNumbered(queue, 1, 99);
    EXPECT_EQ(queue.frontEvent()->rawValue, 99);
}

// One MIDI message and the event it should become; -1 marks a note or controller number that the
// kind of event does not use.
struct IntakeCase {
    const char* name;
    int status, data1, data2;
    int kind, note, controller, rawValue;
    float value;
};

TEST(MidiIntake, QueuesEachMessageKind) {
    // Seven-bit values are scaled by 127. Pitch bend joins two data bytes, the first being the low
    // one: 127 + 127 x 128 = 16383 is full scale, and 0 + 64 x 128 = 8192 is the centre, just
    // above one half. In the malformed row 0x80 | 60 is 188, which comes back to 60 once the top
    // bit is dropped, and 0xFF becomes 127.
    const IntakeCase cases[] = {
        {"note-on", 0x93, 60, 100, kEventNoteOn, 60, -1, 100, 100.0f / 127.0f},
        {"note-on velocity 0 is a note-off", 0x90, 61, 0, kEventNoteOff, 61, -1, 0, 0.0f},
        {"note-off", 0x8F, 62, 64, kEventNoteOff, 62, -1, 64, 64.0f / 127.0f},
        {"controller", 0xB2, 7, 127, kEventController, -1, 7, 127, 1.0f},
        {"program change 0", 0xC5, 0, 0, kEventProgramChange, -1, -1, 0, 0.0f},
        {"pitch bend", 0xE0, 0x7F, 0x7F, kEventController, -1, 133, 16383, 1.0f},
        {"pitch bend centre", 0xE1, 0, 0x40, kEventController, -1, 133, 8192, 8192.0f / 16383.0f},
        {"malformed data bytes keep seven bits", 0x90, 0x80 | 60, 0xFF, kEventNoteOn, 60, -1, 127, 1.0f},
    };
    for (const IntakeCase& c : cases) {
        // A fresh engine for each row keeps the queue at exactly one event, so the front event is
        // the one under test.
        EngineFixture fx;
        MidiList list;
        list.add(17, c.status, c.data1, c.data2);
        fx.engine->processMidi(list.messages(), list.count());
        ASSERT_EQ(fx.engine->queue().count(), 1) << c.name;
        const QueuedEvent& e = *fx.engine->queue().frontEvent();
        EXPECT_EQ(e.time, 17) << c.name;
        EXPECT_EQ(e.channel, 0) << c.name << ": the MIDI channel is not kept";
        EXPECT_EQ(e.kind, c.kind) << c.name;
        EXPECT_EQ(e.note, c.note) << c.name;
        EXPECT_EQ(e.controller, c.controller) << c.name;
        EXPECT_EQ(e.rawValue, c.rawValue) << c.name;
        EXPECT_FLOAT_EQ(e.value, c.value) << c.name;
    }
}

TEST(MidiIntake, IgnoresOtherMessagesAndEventTypes) {
    EngineFixture fx;
    MidiList list;
    list.add(0, 0xC0, 1, 0)     // program change 1
        .add(0, 0xA0, 60, 10)   // aftertouch
        .add(0, 0xD0, 10, 0)    // channel pressure
        .add(0, 0xF8, 0, 0)     // clock
        .add(0, 0x40, 60, 100); // a data byte as status
    fx.engine->processMidi(list.messages(), list.count());
    EXPECT_EQ(fx.engine->queue().count(), 0);

    // A message of no bytes, and no messages at all (the VST 2 side's other event types and null entries
    // never become messages: see the plug-in's tests).
    const MidiMessage empty{0, {0x90, 60, 100}, 0};
    fx.engine->processMidi(&empty, 1);
    // A null list must be ignored even when the count claims three messages.
    fx.engine->processMidi(nullptr, 3);
    fx.engine->processMidi(list.messages(), 0);
    EXPECT_EQ(fx.engine->queue().count(), 0);
}

TEST(MidiIntake, ShortMessagesReadMissingDataBytesAsZero) {
    EngineFixture fx;
    // A program change has just one data byte, so two bytes are its complete form; the note-on
    // lacks its velocity.
    const std::uint8_t programChange[2] = {0xC0, 0};
    const std::uint8_t noteOn[2] = {0x90, 60};
    const MidiMessage messages[2] = {makeMidiMessage(3, programChange, 2), makeMidiMessage(4, noteOn, 2)};
    fx.engine->processMidi(messages, 2);
    ASSERT_EQ(fx.engine->queue().count(), 2);
    EXPECT_EQ(fx.engine->queue().frontEvent()->kind, kEventProgramChange);
    EXPECT_EQ(fx.engine->queue().frontEvent()->time, 3);
}

TEST(MidiIntake, Controller121ResetsControllersAtOnceBeforeQueuedEventsApply) {
    EngineFixture fx;
    MidiList list;
    list.add(0, 0xB0, 7, 0).add(0, 0xB0, 74, 64);
    fx.engine->processMidi(list.messages(), list.count());
    // Controllers wait for a control tick, so a block has to run before the scales can be read. A
    // new engine ticks at frame 0, which applies both.
    fx.clearOutputs(64);
    fx.engine->process(fx.outputs(), 64);
    ASSERT_EQ(fx.engine->controllers().ccVolume[0], 0.0f);

    list.clear();
    // 11 stays in the queue while 121 acts inside processMidi, so the reset overtakes the
    // controller sent before it.
    list.add(0, 0xB0, 11, 0).add(0, 0xB0, 121, 0);
    fx.engine->processMidi(list.messages(), list.count());
    EXPECT_EQ(fx.engine->controllers().ccVolume[0], 1.0f);
    EXPECT_EQ(fx.engine->controllers().ccCutoff[0], 1.0f);
    EXPECT_EQ(fx.engine->controllers().ccExpression[0], 1.0f) << "the queued 11 is not applied yet";
    // The first block ended at frame 64 and the next tick is due at 89, so it falls on frame 25 of
    // this block. A block of 25 frames or fewer would leave the queued 11 waiting.
    fx.engine->process(fx.outputs(), 64);
    EXPECT_EQ(fx.engine->controllers().ccExpression[0], 0.0f) << "then the queued 11 applies";
    EXPECT_EQ(fx.engine->controllers().ccVolume[0], 1.0f);
}

TEST(MidiIntake, AllNotesOffControllersSilenceEveryVoiceAtOnce) {
    for (int controller : {120, 123, 124, 125, 126, 127}) {
        EngineFixture fx;
        fx.loadSlot(24, SampleShape{});
        fx.engine->noteOn(0, 60, 1.0f);
        // The same note twice takes two voices, so the reset has to silence more than the latest
        // one.
        fx.engine->noteOn(0, 60, 1.0f);
        ASSERT_EQ(countVoices(*fx.engine, VoiceState::Attack), 2);
        MidiList list;
        list.add(0, 0xB0, controller, 0);
        fx.engine->processMidi(list.messages(), list.count());
        EXPECT_EQ(countVoices(*fx.engine, VoiceState::Idle), kVoiceCount) << controller;
        EXPECT_FALSE(fx.engine->voiceView(0).held) << controller;
    }
    // While guarded work owns the voices the reset waits; the next block does it before it renders a frame.
    {
        EngineFixture fx;
        fx.loadSlot(24, SampleShape{});
        // A constant non-zero sample makes rendered frames audible, so the check for silence below
        // cannot pass because of quiet content.
        fx.fillConstant(24, 16384);
        fx.engine->noteOn(0, 60, 1.0f);
        MidiList list;
        list.add(0, 0xB0, 123, 0);
        fx.guard.enter();
        fx.engine->processMidi(list.messages(), list.count());
        EXPECT_EQ(countVoices(*fx.engine, VoiceState::Attack), 1) << "not touched under the guard";
        fx.clearOutputs(64);
        // With the guard held this block is skipped. The buffers are not cleared before the next
        // call, and rendering adds into them, so sound from either block would be seen.
        fx.engine->process(fx.outputs(), 64);
        fx.guard.leave();
        fx.engine->process(fx.outputs(), 64);
        EXPECT_EQ(countVoices(*fx.engine, VoiceState::Idle), kVoiceCount);
        for (int output = 0; output < 8; ++output) {
            for (const float value : fx.output(output)) {
                ASSERT_EQ(value, 0.0f) << "the reset voice rendered";
            }
        }
    }
    EngineFixture fx;
    fx.loadSlot(24, SampleShape{});
    fx.engine->noteOn(0, 60, 1.0f);
    MidiList list;
    list.add(0, 0xB0, 122, 0);
    fx.engine->processMidi(list.messages(), list.count());
    EXPECT_EQ(countVoices(*fx.engine, VoiceState::Attack), 1) << "122 does nothing more";
}

// Scales the raw value by 127 as MIDI intake does. The tests pass the result directly to
// dispatchEvent, so it acts without a queue or a tick.
QueuedEvent controllerEvent(int controller, int raw) {
    return QueuedEvent{0, kEventController, 0, -1, controller, raw, static_cast<float>(raw) / 127.0f};
}

TEST(Dispatch, ControllerScales) {
    EngineFixture fx;
    // Each pointer refers to the engine's live array, so the value read after the dispatch is the
    // new one. Entry 0 must move to 64 / 127 while its neighbour stays at 1.0.
    const struct {
        int controller;
        const float* scale;
    } cases[] = {
        {7, fx.engine->controllers().ccVolume},     {11, fx.engine->controllers().ccExpression},
        {71, fx.engine->controllers().ccResonance}, {72, fx.engine->controllers().ccRelease},
        {73, fx.engine->controllers().ccAttack},    {74, fx.engine->controllers().ccCutoff},
    };
    for (const auto& c : cases) {
        fx.engine->dispatchEvent(controllerEvent(c.controller, 64));
        EXPECT_FLOAT_EQ(c.scale[0], 64.0f / 127.0f) << c.controller;
        EXPECT_EQ(c.scale[1], 1.0f) << c.controller;
    }
}

TEST(Dispatch, PitchBendAndOtherControllersChangeNothing) {
    EngineFixture fx;
    const Program before = fx.program;
    const ControllerScales scales = fx.engine->controllers();
    fx.engine->dispatchEvent(QueuedEvent{0, kEventController, 0, -1, 133, 0, 0.0f});
    // A raw value of 0 would pull a scale away from 1.0 if one of these were handled. 15 and 64
    // lie just outside the range of 16 to 63 that moves markers.
    for (int controller : {0, 1, 10, 15, 64, 100}) {
        fx.engine->dispatchEvent(controllerEvent(controller, 0));
    }
    EXPECT_EQ(std::memcmp(&before, &fx.program, sizeof(Program)), 0);
    EXPECT_EQ(std::memcmp(&scales, &fx.engine->controllers(), sizeof(ControllerScales)), 0);
}

// A slot's Lock, Start and End before one controller event, and the Start and End expected after
// it.
struct MarkerCase {
    const char* name;
    int controller, raw;
    float lock, start, end;
    int slot;
    float expectStart, expectEnd;
};

TEST(Dispatch, StartAndEndControllers) {
    // Controllers 16 to 63 serve slots 24 to 47 in pairs, even for Start and odd for End: 63 gives
    // 24 + (63 - 16) / 2 = 47. The position is raw / 128, so 127 gives 0.9921875. With Lock at 0.5
    // or more, End moves as far as Start and wraps by 1: raw 96 takes Start from 0.25 to 0.75, and
    // End goes from 0.75 to 1.25, which becomes 0.25. Moving End leaves Start where it is.
    const MarkerCase cases[] = {
        {"16 at 127 moves slot 24's Start", 16, 127, 0.0f, 0.0f, 1.0f, 24, 0.9921875f, 1.0f},
        {"17 at 0 gives End 0, which becomes 1.0", 17, 0, 0.0f, 0.2f, 0.7f, 24, 0.2f, 1.0f},
        {"63 moves slot 47's End", 63, 64, 0.0f, 0.1f, 0.9f, 47, 0.1f, 0.5f},
        {"locked Start carries End and wraps it", 16, 96, 1.0f, 0.25f, 0.75f, 24, 0.75f, 0.25f},
        {"locked at 0.5 counts", 18, 32, 0.5f, 0.5f, 0.6f, 25, 0.25f, 0.35f},
        {"locked End below 0 wraps up", 16, 0, 1.0f, 0.75f, 0.25f, 24, 0.0f, 0.5f},
        {"lock below 0.5 moves Start alone", 16, 64, 0.49f, 0.25f, 0.75f, 24, 0.5f, 0.75f},
        {"End does not follow a locked Start's partner", 17, 32, 1.0f, 0.25f, 0.75f, 24, 0.25f, 0.25f},
    };
    for (const MarkerCase& c : cases) {
        EngineFixture fx;
        // These go straight into the program, not through a controller, so setting Start here does
        // not carry End along even when Lock is on.
        fx.setParam(c.slot, Lock, c.lock);
        fx.setParam(c.slot, Start, c.start);
        fx.setParam(c.slot, End, c.end);
        fx.engine->dispatchEvent(controllerEvent(c.controller, c.raw));
        // The tolerance covers float rounding, as in 0.6 - 0.25, yet is far smaller than the gap
        // between raw / 128 and raw / 127 for a raw value of 127.
        EXPECT_NEAR(fx.program.param(c.slot, Start), c.expectStart, 1e-6f) << c.name;
        EXPECT_NEAR(fx.program.param(c.slot, End), c.expectEnd, 1e-6f) << c.name;
        EXPECT_EQ(fx.engine->markerRevision(), 0) << c.name << ": the editor is closed";
    }
}

TEST(Dispatch, MarkerRevisionRisesOnlyForTheSlotOnShow) {
    EngineFixture fx;
    fx.engine->setEditorSelectedSlot(24);
    // The slot is the selected one, but the editor is still closed, so the count must not move.
    fx.engine->dispatchEvent(controllerEvent(16, 10));
    EXPECT_EQ(fx.engine->markerRevision(), 0);
    fx.engine->setEditorOpen(true);
    fx.engine->dispatchEvent(controllerEvent(16, 10));
    EXPECT_EQ(fx.engine->markerRevision(), 1);
    fx.engine->dispatchEvent(controllerEvent(19, 10)); // slot 25
    EXPECT_EQ(fx.engine->markerRevision(), 1);
    // 17 is the End controller of slot 24, so either marker of the slot on show raises the count.
    fx.engine->dispatchEvent(controllerEvent(17, 100));
    EXPECT_EQ(fx.engine->markerRevision(), 2);
}

} // namespace
} // namespace kuvaro::test

namespace kuvaro::test {
namespace {

// Nothing in this program runs a filter, so the shared generator still holds its load-time value.
TEST(NoiseSeed, StartsAt22222WhenTheLibraryLoads) {
    // The seed is shared by the whole process, so a test added to this program that advances it
    // could make this one fail, depending on which runs first.
    EXPECT_EQ(noiseSeed.load(), 22222u);
}

} // namespace
} // namespace kuvaro::test
