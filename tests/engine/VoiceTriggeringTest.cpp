// SPDX-License-Identifier: GPL-2.0-or-later
// From a note to a voice: slot mapping, the voice set-up, the kernel choice, allocateVoice, note-off and
// the voice stops.
#include "engine/EngineFixture.h"
#include "engine/RenderKernels.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <vector>

namespace kuvaro::test {
namespace {

// Each test loads samples into a fixture's slots, sets parameters, sends notes straight to the
// engine and reads the voice records back. A slot is its note minus 36, and in a fresh engine the
// first note takes voice 0 and the next voice 1, which the tests rely on when they index voices.
// Parameters and the host rate are set before the note, because the record is checked as the
// note-on leaves it. The allocation tests work on a bare VoiceBank, and the last test goes through
// process(), where posted sample exchanges take effect.
TEST(NoteToSlot, OnlyNotes36To83PlaySlots) {
    EngineFixture fx;
    fx.loadSlot(0, SampleShape{});
    fx.loadSlot(47, SampleShape{});
    fx.engine->noteOn(0, 35, 1.0f);
    fx.engine->noteOn(0, 84, 1.0f);
    EXPECT_EQ(countVoices(*fx.engine, VoiceState::Idle), kVoiceCount);
    fx.engine->noteOn(0, 36, 1.0f);
    fx.engine->noteOn(0, 83, 1.0f);
    EXPECT_EQ(fx.engine->voices()[0].slot, 0);
    EXPECT_EQ(fx.engine->voices()[1].slot, 47);
    EXPECT_EQ(fx.engine->voices()[1].note, 83);
    fx.engine->noteOff(35);
    fx.engine->noteOff(84);
    EXPECT_EQ(countVoices(*fx.engine, VoiceState::Attack), 2);
}

// Notes 61 to 64 reach slots 25 to 28, each of which fails for a different reason. Voice 0 is
// already sounding, so comparing its whole record shows that a failed note neither took it nor
// altered it, while the idle count covers the other voices.
TEST(NoteToSlot, EmptyOrUnloadedSlotsLeaveEveryVoiceUnchanged) {
    EngineFixture fx;
    fx.loadSlot(24, SampleShape{});
    fx.engine->noteOn(0, 60, 1.0f);
    const Voice before = fx.engine->voices()[0];

    fx.engine->noteOn(0, 61, 1.0f); // empty selection
    // Copying slot 24's selection and changing one field leaves a key that differs from a loaded
    // one in the tempo alone.
    fx.program.selections[26] = fx.program.selections[24];
    fx.program.selections[26].tempo = 99.0f; // a key no loaded sample has
    fx.engine->noteOn(0, 62, 1.0f);
    fx.loadSlot(27, SampleShape{});
    fx.table.entries[27].refCount = 0; // free entry
    fx.engine->noteOn(0, 63, 1.0f);
    fx.loadSlot(28, SampleShape{});
    fx.table.entries[28].data = nullptr; // no audio
    fx.engine->noteOn(0, 64, 1.0f);

    EXPECT_EQ(countVoices(*fx.engine, VoiceState::Idle), kVoiceCount - 1);
    EXPECT_EQ(std::memcmp(&before, &fx.engine->voices()[0], sizeof(Voice)), 0);
}

// With 200 frames, Start 0.25 and End 0.75 give the points 50 and 150. The wrap pair describes the
// sample's own ends (200 back to 0), the end and loop pair the played range (150 back to 50).
TEST(NoteOn, FillsTheVoiceFromTheSlot) {
    EngineFixture fx;
    fx.engine->setEditorOpen(true);
    const LoadedSample& sample = fx.loadSlot(30, SampleShape{200, true, 44100, 4});
    fx.setParam(30, Volum, 0.6f);
    fx.setParam(30, Start, 0.25f);
    fx.setParam(30, End, 0.75f);
    fx.setParam(30, PbMde, 1.0f);
    fx.setParam(30, FltAc, 1.0f);
    fx.setParam(30, FltTp, 2.9f);
    fx.setParam(30, FltSl, 7.0f);
    fx.engine->noteOn(0, 66, 100.0f / 127.0f);
    const Voice& v = fx.engine->voices()[0];
    EXPECT_EQ(fx.engine->lastPlayedNote(), 66);
    EXPECT_EQ(v.state, VoiceState::Attack);
    EXPECT_EQ(v.held, 1);
    EXPECT_EQ(v.slot, 30);
    EXPECT_EQ(v.note, 66);
    EXPECT_EQ(v.sample, &sample);
    EXPECT_FLOAT_EQ(v.velocity, 100.0f / 127.0f);
    EXPECT_EQ(v.volume, 0.6f);
    // No tick has run since the note-on, so the attack is still at its very beginning and the gain
    // is zero whatever the velocity and volume.
    EXPECT_EQ(v.gain, 0.0f);
    EXPECT_EQ(v.phase, 0.0f);
    EXPECT_EQ(v.wrapPoint, 200.0f);
    EXPECT_EQ(v.wrapTarget, 0.0f);
    EXPECT_EQ(v.endPoint, 150.0f);
    EXPECT_EQ(v.loopTarget, 50.0f);
    EXPECT_EQ(v.position, 50.0);
    EXPECT_TRUE(v.oneShot);
    EXPECT_TRUE(v.filterOn);
    EXPECT_EQ(v.filter.type, 2) << "FltTp 2.9 is band";
    EXPECT_EQ(v.filter.slope, 1) << "FltSl 7 is 24 dB";
    EXPECT_EQ(v.filter.rate, 44100.0f);
    EXPECT_EQ(v.filter.channels, 2);
    EXPECT_EQ(v.filter.k, -1.0f) << "coefficients from the zero cutoff";
    EXPECT_EQ(v.filter.p, 0.0f);
    EXPECT_EQ(v.render, kernelByNumber(4));
}

// Played backwards, the points swap roles: the voice starts at End (200), finishes at Start (50)
// and loops back to 200, while the sample's own wrap goes from 0 to 200.
TEST(NoteOn, ReversePlayUsesTheMirroredTable) {
    EngineFixture fx;
    fx.loadSlot(24, SampleShape{200, false, 44100, 4});
    // The switches differ in where they turn on: Rever at 0.5 already means reverse, while PbMde
    // at 0.999 and FltAc at 0.5 below still count as off.
    fx.setParam(24, Rever, 0.5f);
    fx.setParam(24, Start, 0.25f);
    fx.setParam(24, End, 1.0f);
    fx.setParam(24, PbMde, 0.999f);
    fx.setParam(24, FltAc, 0.5f);
    fx.setParam(24, FltSl, -0.5f);
    fx.engine->noteOn(0, 60, 1.0f);
    const Voice& v = fx.engine->voices()[0];
    EXPECT_EQ(v.wrapPoint, 0.0f);
    EXPECT_EQ(v.wrapTarget, 200.0f);
    EXPECT_EQ(v.endPoint, 50.0f);
    EXPECT_EQ(v.loopTarget, 200.0f);
    // Position 200 would be one past the last frame, so the start is moved back a little and
    // truncates to 199. The comparison is exact: the offset is the float 0.001f widened to double,
    // which is not the same number as the double 0.001.
    EXPECT_EQ(v.position, 200.0 - static_cast<double>(0.001f));
    EXPECT_EQ(static_cast<int>(v.position), 199) << "the first frame read is the last one";
    EXPECT_FALSE(v.oneShot);
    EXPECT_FALSE(v.filterOn);
    EXPECT_EQ(v.filter.slope, 0);
    EXPECT_EQ(v.filter.channels, 1);
    EXPECT_EQ(v.render, kernelByNumber(5));
}

// The sample has 100 frames. Forward voices start from Start and reverse ones from End; a start
// that lands on the length, such as 1.0 * 100, is outside the frames and wraps to 0.
TEST(NoteOn, StartsOutsideTheSampleAreBroughtIn) {
    const struct {
        float rever, start, end;
        double position;
    } cases[] = {
        {0.0f, 1.0f, 1.0f, 0.0},            // forward Start 1.0 wraps to frame 0
        {1.0f, 0.0f, 0.0f, 100.0 - 0.001f}, // reverse End 0 wraps to the last frame
        {0.0f, 7.0f, 0.5f, 0.0},            // Start above 1 is 1
        {0.0f, -3.0f, 0.5f, 0.0},           // and below 0 is 0
        {0.0f, NAN, 0.5f, 0.0},             // NaN is 0
        {1.0f, 0.0f, NAN, 100.0 - 0.001f},  // an End of NaN is 0, wrapped
    };
    for (const auto& c : cases) {
        EngineFixture fx;
        fx.loadSlot(24, SampleShape{100});
        fx.setParam(24, Rever, c.rever);
        fx.setParam(24, Start, c.start);
        fx.setParam(24, End, c.end);
        fx.engine->noteOn(0, 60, 1.0f);
        const Voice& v = fx.engine->voices()[0];
        EXPECT_NEAR(v.position, c.position, 1e-6) << c.start << " " << c.end;
        // The end point may lie on either edge, 0 or 100, but has to be finite even when the
        // parameter it comes from is NaN.
        EXPECT_TRUE(std::isfinite(v.endPoint) && v.endPoint >= 0.0f && v.endPoint <= 100.0f);
    }
}

// The kernel number is 1, plus 1 for the filter, 2 for stereo, 4 for reverse and 8 for resampling:
// resampled, reverse and filtered mono is 1 + 8 + 4 + 1 = 14. The step is the recorded rate over
// the host rate, so 44100 / 48000 = 0.91875. A recorded rate of 0 still selects a resampling
// kernel at a 44100 host, although its step comes out as 1.
TEST(NoteOn, KernelChoiceFollowsDirectionChannelsRateAndFilter) {
    const struct {
        float host;
        std::int32_t recorded;
        bool stereo, reverse, filtered;
        int kernel;
        float step;
    } cases[] = {
        {44100.0f, 44100, false, false, false, 1, 1.0f},
        {44100.0f, 44100, false, false, true, 2, 1.0f},
        {44100.0f, 44100, true, false, false, 3, 1.0f},
        {44100.0f, 44100, true, true, true, 8, 1.0f},
        {48000.0f, 44100, false, false, false, 9, 0.91875f},
        {48000.0f, 44100, true, true, true, 16, 0.91875f},
        {48000.0f, 44100, false, true, true, 14, 0.91875f},
        {48000.0f, 48000, true, false, false, 3, 1.0f}, // equal rates play direct
        {44100.0f, 48000, false, false, false, 9, 48000.0f / 44100.0f},
        {44100.0f, 22050, true, true, false, 15, 0.5f},
        {44100.0f, 0, false, false, false, 9, 1.0f}, // no recorded rate: taken as 44100
    };
    for (const auto& c : cases) {
        EngineFixture fx;
        fx.engine->setSampleRate(c.host);
        fx.loadSlot(24, SampleShape{64, c.stereo, c.recorded, 1});
        fx.setParam(24, Rever, c.reverse ? 1.0f : 0.0f);
        fx.setParam(24, FltAc, c.filtered ? 1.0f : 0.0f);
        fx.engine->noteOn(0, 60, 1.0f);
        const Voice& v = fx.engine->voices()[0];
        EXPECT_EQ(v.render, kernelByNumber(c.kernel)) << "kernel " << c.kernel;
        EXPECT_FLOAT_EQ(v.step, c.step) << "kernel " << c.kernel;
    }
}

TEST(NoteOn, RepeatedNotesOfOneSlotSoundTogether) {
    EngineFixture fx;
    fx.loadSlot(24, SampleShape{64, false, 44100, 2});
    fx.engine->noteOn(0, 60, 1.0f);
    fx.clearOutputs(600);
    // 600 frames are far more than the 64 of the sample, so the first voice has to loop to be
    // still in Sustain when the second note arrives.
    fx.engine->process(fx.outputs(), 600); // past the 10-tick attack
    fx.engine->noteOn(0, 60, 1.0f);
    fx.engine->process(fx.outputs(), 20);
    // These are references into the engine's voices, so the checks after the note-off below see
    // the new states.
    const Voice& a = fx.engine->voices()[0];
    const Voice& b = fx.engine->voices()[1];
    EXPECT_EQ(a.state, VoiceState::Sustain);
    EXPECT_EQ(b.state, VoiceState::Attack);
    EXPECT_NE(a.position, b.position);
    EXPECT_NE(a.gain, b.gain);

    fx.engine->noteOff(60);
    EXPECT_EQ(a.state, VoiceState::Release) << "the lower index is released";
    EXPECT_EQ(b.state, VoiceState::Attack);
    EXPECT_TRUE(b.held);
}

TEST(NoteOff, ReleasesFromTheLevelReached) {
    EngineFixture fx;
    fx.loadSlot(24, SampleShape{});
    fx.engine->noteOn(0, 60, 1.0f);
    // One tick moves the envelope on without rendering, so the release begins in the middle of the
    // attack and has to start from that level.
    fx.engine->tickVoices();
    const float level = fx.engine->voices()[0].level;
    fx.engine->noteOff(60);
    const Voice& v = fx.engine->voices()[0];
    EXPECT_EQ(v.releaseLevel, level);
    EXPECT_EQ(v.phase, 0.0f);
    EXPECT_FALSE(v.held);
    // Only held voices are candidates for a note-off. The first one cleared the flag, so this one
    // must not restart the release or take a new release level.
    fx.engine->noteOff(60);
    EXPECT_EQ(v.state, VoiceState::Release) << "a second note-off finds no held voice and does nothing";
    EXPECT_EQ(v.releaseLevel, level);
}

TEST(NoteOff, ComparesTheLow8BitsOfTheNote) {
    EngineFixture fx;
    fx.loadSlot(24, SampleShape{});
    fx.engine->noteOn(0, 60, 1.0f);
    // 60 + 256 is 316, whose low 8 bits are 60 again. Without the range check ahead of the search,
    // this would release the voice.
    fx.engine->noteOff(60 + 256); // outside the slots: ignored before any search
    EXPECT_TRUE(fx.engine->voices()[0].held);
    fx.engine->noteOff(60);
    EXPECT_FALSE(fx.engine->voices()[0].held);
}

// The scan keeps a candidate and replaces it when a later voice has a greater phase or a lower
// state. Voice 2 gives way to 3 because 0.4 > 0, and 3 gives way to 4 because Idle ranks below
// Release. The voices after 4 equal it in both and change nothing.
TEST(AllocateVoice, TheWorkedExample) {
    VoiceBank bank;
    bank[0].held = 1;
    bank[0].state = VoiceState::Sustain;
    bank[1].held = 1;
    bank[1].state = VoiceState::Attack;
    bank[3].state = VoiceState::Release;
    bank[3].phase = 0.4f;
    // From voice 2 (the first not held): 3 has the greater phase, then 4 the lower state.
    EXPECT_EQ(&bank.allocateVoice(), &bank[4]);
}

// With every voice held the scan starts from voice 0, and equal voices do not replace the
// candidate, so 0 stays.
TEST(AllocateVoice, AllHeldInSustainGivesVoice0) {
    VoiceBank bank;
    for (int i = 0; i < kVoiceCount; ++i) {
        bank[i].held = 1;
        bank[i].state = VoiceState::Sustain;
    }
    EXPECT_EQ(&bank.allocateVoice(), &bank[0]);
    bank[30].phase = 0.2f;
    bank[40].state = VoiceState::Release;
    EXPECT_EQ(&bank.allocateVoice(), &bank[40]) << "30 by phase, then 40 by state";
    // Each voice is compared with the current candidate only, not with the best so far: 0.1 beats
    // the phase 0 of voice 40, though voice 30, already passed over, had 0.2. The result therefore
    // depends on the order of the scan.
    bank[45].phase = 0.1f;
    EXPECT_EQ(&bank.allocateVoice(), &bank[45])
        << "either test suffices: a greater phase wins over a lower state";
}

TEST(AllocateVoice, FreeVoicesComeFirst) {
    VoiceBank bank;
    EXPECT_EQ(&bank.allocateVoice(), &bank[0]);
    // The test marks voice 0 the way a note-on leaves a voice, held and in Attack, so that the
    // next search passes over it.
    bank[0].held = 1;
    bank[0].state = VoiceState::Attack;
    EXPECT_EQ(&bank.allocateVoice(), &bank[1]);
}

// The three stops select differently: by slot among held voices only, by sample whether held or
// not, and everything. Voice 0 is released first so that the first two stops treat it differently.
TEST(VoiceStops, EachStopsItsSelection) {
    EngineFixture fx;
    const LoadedSample& a = fx.loadSlot(24, SampleShape{64, false, 44100, 1});
    fx.loadSlot(25, SampleShape{64, false, 44100, 2});
    fx.engine->noteOn(0, 60, 1.0f); // voice 0, slot 24
    fx.engine->noteOn(0, 60, 1.0f); // voice 1, slot 24
    fx.engine->noteOn(0, 61, 1.0f); // voice 2, slot 25
    fx.engine->noteOff(60);         // voice 0 released, still playing

    fx.engine->stopHeldSlotVoices(24);
    EXPECT_EQ(fx.engine->voices()[0].state, VoiceState::Release) << "not held: kept";
    EXPECT_EQ(fx.engine->voices()[1].state, VoiceState::Idle);
    EXPECT_EQ(fx.engine->voices()[1].sample, nullptr);
    EXPECT_EQ(fx.engine->voices()[2].state, VoiceState::Attack);

    // Voice 0 is no longer held but still plays this sample, so this stop takes it. Voice 2 plays
    // another entry and stays.
    fx.engine->stopSampleVoices(a);
    EXPECT_EQ(fx.engine->voices()[0].state, VoiceState::Idle);
    EXPECT_FALSE(fx.engine->voiceView(0).held);
    EXPECT_EQ(fx.engine->voiceView(0).sample, nullptr);
    EXPECT_EQ(fx.engine->voices()[2].state, VoiceState::Attack);
    EXPECT_TRUE(fx.engine->voiceView(2).held);

    fx.engine->stopAllVoices();
    EXPECT_EQ(countVoices(*fx.engine, VoiceState::Idle), kVoiceCount);
    EXPECT_FALSE(fx.engine->voiceView(2).held);
}

// processMidi() only queues its events, and no block is processed here, so both are still waiting
// when the voices are zeroed.
TEST(VoiceStops, ResetAndZeroVoicesClearEverything) {
    EngineFixture fx;
    fx.loadSlot(24, SampleShape{});
    fx.engine->noteOn(0, 60, 1.0f);
    MidiList list;
    list.add(0, 0xB0, 7, 10).add(0, 0x90, 60, 10);
    fx.engine->processMidi(list.messages(), list.count());
    fx.engine->zeroVoices();
    EXPECT_EQ(countVoices(*fx.engine, VoiceState::Idle), kVoiceCount);
    EXPECT_EQ(fx.engine->queue().count(), 2) << "zeroing the voices keeps the queue";
    // The voices were just cleared, so a new note is needed for reset() to have something to stop.
    fx.engine->noteOn(0, 60, 1.0f);
    fx.engine->reset();
    EXPECT_EQ(countVoices(*fx.engine, VoiceState::Idle), kVoiceCount);
    EXPECT_EQ(fx.engine->queue().count(), 0);
    EXPECT_EQ(fx.engine->tickCountdown(), 0.0f);
}

// A posted exchange goes in at the top of the next block: the slot's selection and the entry's audio change
// together, and a voice playing the entry goes on at the same place of the new audio (every point scaled by
// the lengths' ratio), forward and reverse; a voice on another slot is left alone until its entry joins the
// exchanged one, and an exchange for no audio stops the entry's voices.
TEST(SampleSwap, TheNextBlockSwapsTheAudioAndMovesItsVoices) {
    for (const float rever : {0.0f, 1.0f}) {
        SCOPED_TRACE(rever);
        EngineFixture fx;
        const LoadedSample& entry = fx.loadSlot(24, SampleShape{400});
        fx.loadSlot(25, SampleShape{400, false, 44100, 2});
        fx.setParam(24, Rever, rever);
        fx.setParam(24, Start, 0.25f);
        fx.setParam(24, End, 0.75f);
        SampleSwaps swaps;
        fx.engine->setSampleSwaps(&swaps);
        fx.engine->noteOn(0, 60, 1.0f);
        fx.engine->noteOn(0, 61, 1.0f);
        fx.clearOutputs(10);
        fx.engine->process(fx.outputs(), 10);
        // Copies, not references: the next block rewrites these records, and the checks need the
        // values from before it.
        const Voice before = fx.engine->voices()[0];
        const Voice other = fx.engine->voices()[1];

        // The buffer is larger than 600 frames need and the data pointer starts one value in,
        // which leaves room on both sides. Every value is the same nonzero one, so the output can
        // be checked for sound wherever the voice lands.
        std::vector<std::int16_t> longer(2 * (600 + 3), 1000);
        // Starting from the old entry keeps the rest of its header. The length is stored both as
        // an integer and as a float, and the two have to change together.
        LoadedSample incoming = entry;
        incoming.header.length = 600;
        incoming.header.lengthFloat = 600.0f;
        incoming.data = longer.data() + 1;
        incoming.block = nullptr; // owned by the test
        incoming.key.tempo = 80.0f;
        swaps.addSwap(fx.table.entries[24], incoming);
        // The selection must carry the same key as the incoming sample, tempo included, or the
        // slot would no longer find its entry after the exchange.
        swaps.setSelection(24, incoming.key);
        EXPECT_EQ(fx.engine->voices()[0].position, before.position) << "nothing before the next block";
        // Adding the swap and the selection only prepares them; post() hands them over, and the
        // next process() call applies both.
        swaps.post();
        fx.clearOutputs(1);
        fx.engine->process(fx.outputs(), 1);
        ASSERT_TRUE(swaps.applied());
        // Once applied, the swap holds the audio that was replaced, here the old 400 frames.
        EXPECT_EQ(swaps.swap(0).outgoing.header.length, 400);
        EXPECT_EQ(fx.table.entries[24].data, longer.data() + 1);
        EXPECT_EQ(fx.table.entries[24].refCount, 1) << "the entry keeps its holders";
        EXPECT_EQ(fx.program.selections[24].tempo, 80.0f);
        EXPECT_EQ(fx.table.findLoadedSample(fx.program.selections[24]), &fx.table.entries[24]);

        const Voice& moved = fx.engine->voices()[0];
        EXPECT_NE(moved.state, VoiceState::Idle);
        EXPECT_EQ(moved.wrapPoint, before.wrapPoint * 1.5f);
        EXPECT_EQ(moved.endPoint, before.endPoint * 1.5f);
        EXPECT_EQ(moved.loopTarget, before.loopTarget * 1.5f);
        // The position is scaled first and then moves on by the one rendered frame. Forward, the
        // voice started at 100 and played 10 frames, so 110 * 1.5 + 1 = 166; in reverse the frame
        // counts downwards.
        EXPECT_NEAR(moved.position, before.position * 1.5 + (rever != 0.0f ? -1.0 : 1.0), 1e-9);
        EXPECT_NE(fx.output(0)[0], 0.0f);
        EXPECT_EQ(fx.engine->voices()[1].position, other.position + 1.0) << "another slot's voice";

        // Slot 25's entry joins slot 24's, whose audio its slot now names: its voice goes over at the same
        // place.
        swaps.clear();
        const Voice joining = fx.engine->voices()[1];
        // The joined entry gives up its holder: its count drops from 1 to 0 and the target's rises
        // from 1 to 2. The target already has 600 frames against this voice's 400, so its points
        // scale by 1.5 as well.
        swaps.addJoin(fx.table.entries[25], fx.table.entries[24]);
        swaps.setSelection(25, incoming.key);
        swaps.post();
        fx.clearOutputs(1);
        fx.engine->process(fx.outputs(), 1);
        ASSERT_TRUE(swaps.applied());
        EXPECT_EQ(fx.table.entries[25].refCount, 0);
        EXPECT_EQ(fx.table.entries[24].refCount, 2);
        EXPECT_EQ(fx.table.findLoadedSample(fx.program.selections[25]), &fx.table.entries[24]);
        EXPECT_EQ(fx.engine->voices()[1].sample, &fx.table.entries[24]);
        EXPECT_EQ(fx.engine->voices()[1].wrapPoint, joining.wrapPoint * 1.5f);
        EXPECT_NEAR(fx.engine->voices()[1].position, joining.position * 1.5 + 1.0, 1e-9);

        // An exchange for no audio stops the entry's voices.
        swaps.clear();
        // Only the audio pointers are cleared; the key and header stay as they were. Since the
        // join, both voices play this entry, so both have to stop.
        LoadedSample silent = fx.table.entries[24];
        silent.data = nullptr;
        silent.block = nullptr;
        swaps.addSwap(fx.table.entries[24], silent);
        swaps.post();
        fx.clearOutputs(1);
        fx.engine->process(fx.outputs(), 1);
        EXPECT_EQ(fx.engine->voices()[0].state, VoiceState::Idle);
        EXPECT_EQ(fx.engine->voices()[1].state, VoiceState::Idle);
    }
}

} // namespace
} // namespace kuvaro::test
