// SPDX-License-Identifier: GPL-2.0-or-later
// The plug-in object itself, where the host's view does not reach: its components and the guard.
#include "PluginObjectFixture.h"
#include "formats/vst2/VstMidi.h"
#include "support/TestLibrary.h"

#include <cmath>
#include <cstring>
#include <gtest/gtest.h>
#include <vector>

namespace kuvaro {
namespace {

using test::PluginObjectTest;

// Calls the plug-in object directly and reads the outcome from inside it, through instrument():
// the engine's rate factor and event queue, the audio guard, the program's slots and the loaded
// samples. Host MIDI lists are tested in two stages, first the conversion into batches alone, then
// whole lists through processEvents. The last tests use a fixture with a small sample library on
// disk, where the content is located by whichever comes first, a restored chunk or a resume.
TEST_F(PluginObjectTest, SampleRateSetsTheStep) {
    EXPECT_EQ(plugin.instrument().engine().rateFactor(), 1.0f);
    plugin.setSampleRate(48000.0f);
    // The factor is 44100 divided by the host's rate: 44100 / 48000 = 0.91875. It is 1 until a
    // host sets another rate.
    EXPECT_FLOAT_EQ(plugin.instrument().engine().rateFactor(), 0.91875f);
    EXPECT_EQ(plugin.getSampleRate(), 48000.0f);
    // Rates that are no rates are ignored.
    for (const float rate : {0.0f, -44100.0f, NAN, INFINITY}) {
        plugin.setSampleRate(rate);
        EXPECT_FLOAT_EQ(plugin.instrument().engine().rateFactor(), 0.91875f);
    }
}

TEST_F(PluginObjectTest, BlockWhileGuardHeldLeavesOutputsAsPassed) {
    plugin.resume();
    // The buffers start at 0.75 rather than 0, so that a cleared block can be told from one left
    // alone.
    std::vector<std::vector<float>> buffers(8, std::vector<float>(32, 0.75f));
    float* outputs[8];
    for (int i = 0; i < 8; ++i) {
        outputs[i] = buffers[i].data();
    }
    plugin.instrument().audioGuard().enter();
    plugin.process(nullptr, outputs, 32);
    EXPECT_TRUE(plugin.instrument().audioGuard().skipped());
    // Replacing clears first, so a guarded block is silence.
    plugin.processReplacing(nullptr, outputs, 32);
    plugin.instrument().audioGuard().leave();
    for (int i = 0; i < 8; ++i) {
        EXPECT_EQ(buffers[i][0], 0.0f);
        EXPECT_EQ(buffers[i][31], 0.0f);
    }
    // processReplacing wrote over what the first process call left, so the buffers are refilled
    // and the guarded call is repeated by itself. process adds to its outputs and has nothing to
    // add here, so 0.75 must survive.
    for (auto& buffer : buffers) {
        std::fill(buffer.begin(), buffer.end(), 0.75f);
    }
    plugin.instrument().audioGuard().enter();
    plugin.process(nullptr, outputs, 32);
    plugin.instrument().audioGuard().leave();
    EXPECT_EQ(buffers[7][31], 0.75f);
}

// The host's event list reaches the engine as its MIDI events only, in their order, a batch at a time.
TEST(VstMidiIntake, TakesMidiEventsAndSkipsOtherTypesAndNullEntries) {
    VstMidiEvent note{};
    note.type = kVstMidiType;
    note.byteSize = sizeof(VstMidiEvent);
    note.deltaFrames = 17;
    note.midiData[0] = static_cast<char>(0x93);
    // Both data bytes have their top bit set (0x80 | 60 is 0xBC), which shows whether the
    // conversion passes them on whole.
    note.midiData[1] = static_cast<char>(0x80 | 60);
    note.midiData[2] = static_cast<char>(0xFF);
    VstEvent sysex{};
    sysex.type = kVstSysExType;
    // The data starts like a note-on, so only a check of the event's type keeps it out.
    sysex.data[0] = static_cast<char>(0x90);
    // Two pointer-sized words for the list's header, then one for each of the five event pointers.
    // A vector of VstIntPtr also gives the list the alignment it needs.
    std::vector<VstIntPtr> storage(2 + 5, 0);
    auto* list = reinterpret_cast<VstEvents*>(storage.data());
    list->numEvents = 5;
    VstEvent* entries[5] = {&sysex, reinterpret_cast<VstEvent*>(&note), nullptr,
                            reinterpret_cast<VstEvent*>(&note), reinterpret_cast<VstEvent*>(&note)};
    std::memcpy(list->events, entries, sizeof entries);

    MidiMessage out[2]{};
    std::int32_t next = 0;
    // Entry 0 is skipped by type, 1 is taken, 2 is null, and 3 fills the batch of two. next is
    // left on the first entry not yet looked at, which is 4.
    ASSERT_EQ(takeVstMidiMessages(*list, next, out, 2), 2);
    EXPECT_EQ(next, 4) << "stops after the batch is full";
    EXPECT_EQ(out[0].frame, 17);
    EXPECT_EQ(out[0].size, 3);
    EXPECT_EQ(out[0].bytes[0], 0x93);
    EXPECT_EQ(out[0].bytes[1], 0x80 | 60) << "the engine, not the conversion, keeps seven bits";
    EXPECT_EQ(out[0].bytes[2], 0xFF);
    ASSERT_EQ(takeVstMidiMessages(*list, next, out, 2), 1);
    EXPECT_EQ(next, 5);
    // With next at numEvents there is nothing left, so a caller can loop until the count is 0.
    EXPECT_EQ(takeVstMidiMessages(*list, next, out, 2), 0);
}

TEST_F(PluginObjectTest, EventListsOfEveryLengthQueueTheirMidiEvents) {
    // Two full batches and a remainder of three: stopping after one batch, or dropping the partial
    // one, would show in the queue's count.
    std::vector<VstMidiEvent> notes(kVstMidiBatch * 2 + 3);
    std::vector<VstIntPtr> storage(2 + notes.size(), 0);
    auto* list = reinterpret_cast<VstEvents*>(storage.data());
    list->numEvents = static_cast<std::int32_t>(notes.size());
    for (std::size_t i = 0; i < notes.size(); ++i) {
        notes[i].type = kVstMidiType;
        notes[i].byteSize = sizeof(VstMidiEvent);
        notes[i].midiData[0] = static_cast<char>(0xB0);
        notes[i].midiData[1] = 7;
        notes[i].midiData[2] = static_cast<char>(i % 128);
        list->events[i] = reinterpret_cast<VstEvent*>(&notes[i]);
    }
    EXPECT_EQ(plugin.processEvents(list), 1);
    // No block is rendered in this test, so nothing takes events out of the queue between the two
    // counts.
    EXPECT_EQ(plugin.instrument().engine().queue().count(), static_cast<std::int32_t>(notes.size()));
    EXPECT_EQ(plugin.processEvents(nullptr), 1);
    EXPECT_EQ(plugin.instrument().engine().queue().count(), static_cast<std::int32_t>(notes.size()));
}

TEST_F(PluginObjectTest, NewPluginHasEmptySlotsAndNoContent) {
    for (int slot = 0; slot < kSlotCount; ++slot) {
        EXPECT_FALSE(plugin.instrument().program().selections[slot].isLoadable());
        EXPECT_EQ(plugin.instrument().program().param(slot, Start), 0.0f);
        EXPECT_EQ(plugin.instrument().program().param(slot, End), 1.0f);
    }
    plugin.resume();
    EXPECT_FALSE(plugin.instrument().content().contentLoaded());
    EXPECT_TRUE(plugin.instrument().content().locateCancelled());
}

} // namespace
} // namespace kuvaro

namespace kuvaro {
namespace {

class PluginChunkTest : public ::testing::Test {
protected:
    // SetUp runs after the members are constructed, so the plug-in exists before the library's
    // files do. The content can therefore be found only by a later call, setChunk or resume.
    void SetUp() override { ASSERT_TRUE(test::writeTestLibrary(folder.path().string())); }

    // The order of these members matters: the folder comes first because the paths are built from
    // it, and both environment variables must be set before the plug-in is constructed.
    // Destruction runs the other way, the plug-in first.
    test::TempFolder folder;
    test::ScopedEnvironment config{"XDG_CONFIG_HOME", folder.file("config")};
    test::ScopedEnvironment content{"KUVARO_CONTENT_PATH", folder.path().string() + "/"};
    PlayerPlugin plugin{test::quietHost};
};

TEST_F(PluginChunkTest, ChunkBeforeTheFirstResumeLocatesTheContentAndKeepsItsSlots) {
    Program program = test::testProgram();
    plugin.setChunk(&program, sizeof program, false);
    EXPECT_TRUE(plugin.instrument().content().contentLoaded());
    const LoadedSample* sample =
        plugin.instrument().content().samples().findLoadedSample(program.selections[kUserBankFirst]);
    ASSERT_NE(sample, nullptr);
    EXPECT_EQ(sample->refCount, 1);
    EXPECT_NE(sample->data, nullptr);

    // The resume that follows does not fill the browse bank over what the chunk set.
    plugin.resume();
    // Without a chunk the first resume puts a sample in slot 0, as the next test shows. Here slot
    // 0 must stay as empty as the chunk left it.
    EXPECT_FALSE(plugin.instrument().program().selections[0].isLoadable());

    // Restoring the same program again releases and reloads: still one holder, audio present.
    std::vector<unsigned char> copy(sizeof program);
    // getChunk hands out a pointer to memory it does not pass to the caller, so the program's
    // bytes are copied before setChunk changes the state.
    void* data = nullptr;
    ASSERT_EQ(plugin.getChunk(&data, false), 4064 + 16) << "the program and its extension";
    std::memcpy(copy.data(), data, copy.size());
    EXPECT_EQ(plugin.setChunk(copy.data(), 4064, false), 4064);
    // The sample is looked up again because the reload may have replaced the entry found earlier.
    // A refCount of 2 would mean that the slot's first hold was never released.
    sample = plugin.instrument().content().samples().findLoadedSample(program.selections[kUserBankFirst]);
    ASSERT_NE(sample, nullptr);
    EXPECT_EQ(sample->refCount, 1);
    EXPECT_NE(sample->data, nullptr);
}

TEST_F(PluginChunkTest, FirstResumeWithoutAChunkFillsTheBrowseBank) {
    plugin.resume();
    EXPECT_TRUE(plugin.instrument().content().contentLoaded());
    EXPECT_TRUE(plugin.instrument().program().selections[0].isLoadable());
    // The test library has a single sample, so the browse bank ends after slot 0.
    EXPECT_FALSE(plugin.instrument().program().selections[1].isLoadable());
    EXPECT_EQ(plugin.instrument().program().selections[0].tempo, test::kTestSampleTempo);
}

} // namespace
} // namespace kuvaro
