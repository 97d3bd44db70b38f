// SPDX-License-Identifier: GPL-2.0-or-later
// The plug-in object itself, where the host's view does not reach: its components and the guard.
#include "PluginObjectFixture.h"
#include "support/TestLibrary.h"

#include <cmath>
#include <cstring>
#include <gtest/gtest.h>
#include <vector>

namespace kuvaro {
namespace {

using test::PluginObjectTest;

// Calls PlayerPlugin's methods directly and then reads the engine, guard, program and content
// state behind them. The PluginObjectTest cases run against a content path that does not exist, so
// they see the plug-in with nothing loaded. The PluginChunkTest cases have a library on disk and
// check what setChunk and resume do with it. Whichever of these two calls comes first locates the
// content, and a chunk set first decides what the slots hold.
TEST_F(PluginObjectTest, SampleRateSetsTheStep) {
    EXPECT_EQ(plugin.engine().rateFactor(), 1.0f);
    plugin.setSampleRate(48000.0f);
    // The factor is 44100 divided by the sample rate: 44100 / 48000 = 0.91875.
    EXPECT_FLOAT_EQ(plugin.engine().rateFactor(), 0.91875f);
    EXPECT_EQ(plugin.getSampleRate(), 48000.0f);
    // Rates that are no rates are ignored.
    for (const float rate : {0.0f, -44100.0f, NAN, INFINITY}) {
        plugin.setSampleRate(rate);
        EXPECT_FLOAT_EQ(plugin.engine().rateFactor(), 0.91875f);
    }
}

TEST_F(PluginObjectTest, BlockWhileGuardHeldLeavesOutputsAsPassed) {
    plugin.resume();
    std::vector<std::vector<float>> buffers(8, std::vector<float>(32, 0.75f));
    float* outputs[8];
    for (int i = 0; i < 8; ++i) {
        outputs[i] = buffers[i].data();
    }
    // The test's own thread holds the guard here, so process has to give up at once and flag the
    // block as skipped; waiting for the guard would hang the test.
    plugin.audioGuard().enter();
    plugin.process(nullptr, outputs, 32);
    EXPECT_TRUE(plugin.audioGuard().skipped());
    // Replacing clears first, so a guarded block is silence.
    plugin.processReplacing(nullptr, outputs, 32);
    plugin.audioGuard().leave();
    for (int i = 0; i < 8; ++i) {
        EXPECT_EQ(buffers[i][0], 0.0f);
        EXPECT_EQ(buffers[i][31], 0.0f);
    }
    for (auto& buffer : buffers) {
        std::fill(buffer.begin(), buffer.end(), 0.75f);
    }
    // The buffers are refilled because the replacing block zeroed them. Accumulating has no
    // clearing step, so a guarded block must leave 0.75 in place.
    plugin.audioGuard().enter();
    plugin.process(nullptr, outputs, 32);
    plugin.audioGuard().leave();
    EXPECT_EQ(buffers[7][31], 0.75f);
}

TEST_F(PluginObjectTest, NewPluginHasEmptySlotsAndNoContent) {
    for (int slot = 0; slot < kSlotCount; ++slot) {
        EXPECT_FALSE(plugin.program().selections[slot].isLoadable());
        EXPECT_EQ(plugin.program().param(slot, Start), 0.0f);
        EXPECT_EQ(plugin.program().param(slot, End), 1.0f);
    }
    plugin.resume();
    EXPECT_FALSE(plugin.content().contentLoaded());
    EXPECT_TRUE(plugin.content().locateCancelled());
}

} // namespace
} // namespace kuvaro

namespace kuvaro {
namespace {

class PluginChunkTest : public ::testing::Test {
protected:
    // Runs after the members are built, so the plug-in is constructed while the library is not yet
    // there and has to find it later, in setChunk or resume.
    void SetUp() override { ASSERT_TRUE(test::writeTestLibrary(folder.path().string())); }

    test::TempFolder folder;
    test::ScopedEnvironment config{"XDG_CONFIG_HOME", folder.file("config")};
    test::ScopedEnvironment content{"KUVARO_CONTENT_PATH", folder.path().string() + "/"};
    PlayerPlugin plugin{test::quietHost};
};

TEST_F(PluginChunkTest, ChunkBeforeTheFirstResumeLocatesTheContentAndKeepsItsSlots) {
    Program program = test::testProgram();
    plugin.setChunk(&program, sizeof program, false);
    EXPECT_TRUE(plugin.content().contentLoaded());
    const LoadedSample* sample =
        plugin.content().samples().findLoadedSample(program.selections[kUserBankFirst]);
    ASSERT_NE(sample, nullptr);
    // One count for the one slot that selects the sample.
    EXPECT_EQ(sample->refCount, 1);
    EXPECT_NE(sample->data, nullptr);

    // The resume that follows does not fill the browse bank over what the chunk set.
    plugin.resume();
    EXPECT_FALSE(plugin.program().selections[0].isLoadable());

    // Restoring the same program again releases and reloads: still one holder, audio present.
    std::vector<unsigned char> copy(sizeof program);
    void* data = nullptr;
    ASSERT_EQ(plugin.getChunk(&data, false), 4064);
    // The copy keeps the state apart from the plug-in's memory, so setChunk does not read from a
    // program it is overwriting.
    std::memcpy(copy.data(), data, copy.size());
    EXPECT_EQ(plugin.setChunk(copy.data(), 4064, false), 4064);
    sample = plugin.content().samples().findLoadedSample(program.selections[kUserBankFirst]);
    ASSERT_NE(sample, nullptr);
    EXPECT_EQ(sample->refCount, 1);
    EXPECT_NE(sample->data, nullptr);
}

TEST_F(PluginChunkTest, FirstResumeWithoutAChunkFillsTheBrowseBank) {
    plugin.resume();
    EXPECT_TRUE(plugin.content().contentLoaded());
    EXPECT_TRUE(plugin.program().selections[0].isLoadable());
    // The test library holds one sample, so filling stops after slot 0.
    EXPECT_FALSE(plugin.program().selections[1].isLoadable());
    EXPECT_EQ(plugin.program().selections[0].tempo, test::kTestSampleTempo);
}

} // namespace
} // namespace kuvaro
