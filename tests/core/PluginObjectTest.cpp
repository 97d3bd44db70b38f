// SPDX-License-Identifier: GPL-2.0-or-later
// The plug-in object itself, where the host's view does not reach: its components and the guard.
#include "PluginObjectFixture.h"

#include <cmath>
#include <gtest/gtest.h>
#include <vector>

namespace kuvaro {
namespace {

using test::PluginObjectTest;

TEST_F(PluginObjectTest, SampleRateSetsTheStep) {
    EXPECT_EQ(plugin.engine().rateFactor(), 1.0f);
    plugin.setSampleRate(48000.0f);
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
