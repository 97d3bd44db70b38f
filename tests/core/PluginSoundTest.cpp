// SPDX-License-Identifier: GPL-2.0-or-later
// Sound through the built plug-in's entry point: a sample in a user slot, played by MIDI.
#include "PluginFixture.h"
#include "support/OneMidiEvent.h"
#include "support/TestLibrary.h"

#include <cmath>
#include <vector>

namespace kuvaro::test {
namespace {

// Plays notes through the plug-in's host interface and looks for them in its eight output buffers.
// The fixture writes the library and restores a program before it resumes; a test then queues
// notes with sendNote and hears them in the next render. Each render replaces the previous block,
// so onset and the buffers tell of the latest block only.
class PluginSoundTest : public PluginTest {
protected:
    void SetUp() override {
        std::filesystem::create_directories(folder.file("content"));
        ASSERT_TRUE(writeTestLibrary(folder.file("content")));
        ::setenv("KUVARO_CONTENT_PATH", (folder.file("content") + "/").c_str(), 1);
        PluginTest::SetUp();
        plugin.open();
        plugin.setSampleRate(44100.0f);
        plugin.setBlockSize(kBlock);
        std::vector<unsigned char> chunk = programBytes(testProgram());
        // The program goes in before the resume, so its slots are in place when the first block is
        // rendered.
        ASSERT_EQ(plugin.dispatch(effSetChunk, 0, static_cast<VstIntPtr>(chunk.size()), chunk.data()), 4064);
        plugin.resume();
        for (int i = 0; i < 8; ++i) {
            pointers[i] = buffers[i].data();
        }
    }

    void sendNote(int status, int note, int velocity, int delta) {
        // The event lives only until this function returns, so the plug-in has to take the message
        // during the dispatch.
        OneMidiEvent event(status, note, velocity, delta);
        plugin.dispatch(effProcessEvents, 0, 0, event.list());
    }

    void render() { effect->processReplacing(effect, nullptr, pointers, kBlock); }

    // The first frame of the output that is not silent, or -1.
    int onset(int output) const {
        for (int i = 0; i < kBlock; ++i) {
            // The comparison with zero is exact, so even the faint first frame of an attack counts
            // as sound.
            if (buffers[output][i] != 0.0f) {
                return i;
            }
        }
        return -1;
    }

    static constexpr int kBlock = 512;
    std::vector<std::vector<float>> buffers = std::vector<std::vector<float>>(8, std::vector<float>(kBlock));
    float* pointers[8];
};

TEST_F(PluginSoundTest, NoteSixtySoundsOnTheFirstPairAndOutputThreeMovesIt) {
    sendNote(0x90, 60, 127, 100);
    render();
    // The note sounds from its own frame.
    const int first = onset(0);
    EXPECT_EQ(first, 100);
    EXPECT_EQ(onset(1), first);
    for (int output = 2; output < 8; ++output) {
        EXPECT_EQ(onset(output), -1) << output;
    }
    // 20 blocks of 512 frames are 10240 frames, about 232 ms at 44100 Hz, which lets the attack
    // settle on its sustain level.
    for (int block = 0; block < 20; ++block) {
        render();
    }
    // Sustain gain for velocity 127 and Volum 0.8 is 0.5; the sample is a constant 0.5.
    EXPECT_NEAR(buffers[0][kBlock - 1], 0.25f, 1e-3f);
    EXPECT_NEAR(buffers[1][kBlock - 1], 0.25f, 1e-3f);

    sendNote(0x80, 60, 0, 0);
    for (int block = 0; block < 20; ++block) {
        render();
    }
    EXPECT_LT(std::fabs(buffers[0][kBlock - 1]), 1e-6f);

    // Slots start at note 36, so note 60 plays slot 24. Outpu 3 selects the fourth pair, buffers 6
    // and 7.
    setParameter(parameterIndex(24, Outpu), 3.0f);
    sendNote(0x90, 60, 100, 0);
    for (int block = 0; block < 4; ++block) {
        render();
    }
    EXPECT_EQ(onset(0), -1);
    EXPECT_EQ(onset(1), -1);
    // After 4 blocks, about 46 ms, the level need not have settled, so only a lower bound is
    // checked.
    EXPECT_GT(std::fabs(buffers[6][kBlock - 1]), 0.1f);
    EXPECT_EQ(buffers[6][kBlock - 1], buffers[7][kBlock - 1]);
}

TEST_F(PluginSoundTest, NotesOutsideTheSlotsAndEmptySlotsStaySilent) {
    // The 48 slots cover notes 36 to 83; 35 and 84 are the nearest notes on either side.
    sendNote(0x90, 35, 127, 0);
    sendNote(0x90, 84, 127, 0);
    sendNote(0x90, 61, 127, 0); // slot 25 is empty
    for (int block = 0; block < 4; ++block) {
        render();
        for (int output = 0; output < 8; ++output) {
            ASSERT_EQ(onset(output), -1) << output;
        }
    }
}

} // namespace
} // namespace kuvaro::test
