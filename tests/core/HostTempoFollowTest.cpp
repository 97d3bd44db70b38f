// SPDX-License-Identifier: GPL-2.0-or-later
// Following the host's tempo with the plug-in object and a host that reports a playing transport and a
// tempo: a two-bar loop recorded at 120 BPM lasts two bars at 100 BPM, a change of tempo mid-song converts
// again while the audio goes on, the switch is a parameter the host automates, and a chunk without the
// extension restores it off.
#include "formats/vst2/PlayerPlugin.h"
#include "instrument/HostTempo.h"
#include "support/HostTimeMaterial.h"
#include "support/TempFolder.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <vector>

namespace kuvaro::test {
namespace {

VstTimeInfo hostTime{};
VstIntPtr processLevel = 0; // what the host answers for the current process level

VstIntPtr VSTCALLBACK tempoHost(AEffect*, std::int32_t opcode, std::int32_t, VstIntPtr, void*, float) {
    if (opcode == audioMasterGetTime) {
        return reinterpret_cast<VstIntPtr>(&hostTime);
    }
    if (opcode == audioMasterGetCurrentProcessLevel) {
        return processLevel;
    }
    return opcode == audioMasterVersion ? 2400 : 0;
}

constexpr std::int32_t kBlock = 512;

class HostTempoFollowTest : public ::testing::Test {
protected:
    void SetUp() override {
        std::filesystem::create_directories(folder.file("content"));
        ASSERT_TRUE(writeLoopLibrary(folder.file("content")));
        hostTime = VstTimeInfo{};
        hostTime.sampleRate = 44100.0;
        processLevel = 0;
        plugin.setSampleRate(44100.0f);
        plugin.resume(); // the browse bank: the loop in slot 0, at its own tempo
        for (int i = 0; i < 8; ++i) {
            pointers[i] = buffers[static_cast<std::size_t>(i)].data();
        }
    }

    Instrument& instrument() { return plugin.instrument(); }

    // The slot's selection as the chunk holds it (a copy taken under the library's lock).
    SlotSelection selectionOf(int slot) {
        const void* data = nullptr;
        instrument().getChunk(&data);
        SlotSelection selection;
        std::memcpy(&selection, &static_cast<const Program*>(data)->selections[slot], sizeof selection);
        return selection;
    }

    // One block with the transport at `bpm`; true when it sounded.
    bool renderBlock(double bpm) {
        hostTime.flags = kVstTransportPlaying | kVstTempoValid;
        hostTime.tempo = bpm;
        plugin.processReplacing(nullptr, pointers, kBlock);
        hostTime.samplePos += kBlock;
        for (int i = 0; i < kBlock; ++i) {
            if (buffers[0][static_cast<std::size_t>(i)] != 0.0f) {
                return true;
            }
        }
        return false;
    }

    struct Run {
        int blocks = 0;
        int silent = 0;
    };

    // Renders at `bpm`, as fast as it goes, until slot 0 is converted to it (at most 60 s of wall time);
    // counts the blocks and those that stayed silent.
    Run renderUntilConverted(double bpm) {
        Run run;
        const auto start = std::chrono::steady_clock::now();
        // Without the library's lock, which the worker holds while it converts.
        while (instrument().followedHostTempo() != static_cast<float>(bpm) &&
               std::chrono::steady_clock::now() - start < std::chrono::seconds(60)) {
            for (int b = 0; b < 8; ++b) {
                ++run.blocks;
                if (!renderBlock(bpm)) {
                    ++run.silent;
                }
            }
        }
        EXPECT_EQ(selectionOf(0).tempo, static_cast<float>(bpm));
        return run;
    }

    void holdNote(int note) {
        const std::uint8_t bytes[3] = {0x90, static_cast<std::uint8_t>(note), 100};
        const MidiMessage on = makeMidiMessage(0, bytes, 3);
        instrument().processMidi(&on, 1);
    }

    std::int32_t loadedLength(int slot) {
        const LoadedSample* sample = instrument().content().samples().findLoadedSample(selectionOf(slot));
        return sample != nullptr && sample->data != nullptr ? sample->header.length : -1;
    }

    TempFolder folder;
    ScopedEnvironment config{"XDG_CONFIG_HOME", folder.file("config")};
    ScopedEnvironment content{"KUVARO_CONTENT_PATH", folder.file("content") + "/"};
    ScopedEnvironment cache{"KUVARO_CACHE", "off"};
    PlayerPlugin plugin{tempoHost};
    std::vector<std::vector<float>> buffers = std::vector<std::vector<float>>(8, std::vector<float>(kBlock));
    float* pointers[8];
};

TEST_F(HostTempoFollowTest, ATwoBarLoopAt120PlaysTwoBarsAtTheHostsTempo) {
    ASSERT_EQ(loadedLength(0), kLoopFrames);
    SlotSelection own = selectionOf(0);
    ASSERT_EQ(own.tempo, 120.0f);
    // Off, the host's tempo changes nothing.
    for (int b = 0; b < 100; ++b) {
        renderBlock(100.0);
    }
    EXPECT_EQ(selectionOf(0).tempo, 120.0f);

    // The host automates the switch on. A loop held on a slot already at the new tempo (a copy of the loop
    // in slot 24, set to it in the editor) plays on while slot 0 converts.
    instrument().content().placeSlotCopy(24, 0);
    instrument().content().retuneSlot(24, 100.0f, own.transpose, own.fineTune, own.stretchMode, false);
    holdNote(60);
    plugin.setParameter(kHostTempoParameter, 1.0f);
    EXPECT_EQ(plugin.getParameter(kHostTempoParameter), 1.0f);
    char text[16] = {};
    plugin.getParameterDisplay(kHostTempoParameter, text);
    EXPECT_STREQ(text, "on");
    const Run at100 = renderUntilConverted(100.0);
    // Two bars at 100 BPM: 4.8 s, 211680 frames.
    EXPECT_NEAR(loadedLength(0), 211680, 1);
    const SlotSelection followed = selectionOf(0);
    EXPECT_EQ(followed.transpose, own.transpose);
    EXPECT_EQ(followed.fineTune, own.fineTune);
    EXPECT_EQ(followed.stretchMode, own.stretchMode);

    // A tempo change mid-song converts again in the background while the loop goes on playing.
    instrument().content().retuneSlot(24, 110.0f, own.transpose, own.fineTune, own.stretchMode, false);
    holdNote(60);
    const Run at110 = renderUntilConverted(110.0);
    EXPECT_NEAR(loadedLength(0), std::lround(kLoopFrames * 120.0 / 110.0), 1);
    // The conversion runs outside the guard and the new audio goes in between two blocks: the held loop
    // sounds in every block all along.
    for (const Run& run : {at100, at110}) {
        EXPECT_EQ(run.silent, 0) << run.silent << " of " << run.blocks << " blocks silent";
    }
    RecordProperty("blocks_while_converting", std::to_string(at100.blocks + at110.blocks));

    // The switch goes into the chunk, and a chunk without the extension (an older build's) restores it off.
    const void* data = nullptr;
    const std::size_t size = instrument().getChunk(&data);
    ASSERT_EQ(size, kProgramSize + sizeof(ProgramExtension));
    const std::vector<unsigned char> withSwitch(static_cast<const unsigned char*>(data),
                                                static_cast<const unsigned char*>(data) + size);
    instrument().setChunk(withSwitch.data(), kProgramSize);
    EXPECT_EQ(plugin.getParameter(kHostTempoParameter), 0.0f);
    instrument().setChunk(withSwitch.data(), withSwitch.size());
    EXPECT_EQ(plugin.getParameter(kHostTempoParameter), 1.0f);
    std::vector<unsigned char> foreign = withSwitch;
    foreign[kProgramSize] = 'Z';
    instrument().setChunk(foreign.data(), foreign.size());
    EXPECT_EQ(plugin.getParameter(kHostTempoParameter), 0.0f) << "another plug-in's extension is ignored";
}

// The new audio goes in between two blocks: through a tempo change no block is skipped, a slot already at the
// tempo (on outputs 3+4) sounds bit for bit as it does with the switch off, and the loops held on the slots
// that follow go on in their new audio instead of being cut: the one converted (outputs 1+2), one whose new
// audio is that conversion too (outputs 5+6), and one whose new audio the steady slot holds already (7+8).
// On the worker (a host playing in real time) and on the audio thread between two blocks (offline).
TEST_F(HostTempoFollowTest, ATempoChangeSwapsTheNewAudioInWithoutASkippedBlock) {
    constexpr int kSteadySlot = 24;
    constexpr int kMeetingSlot = 2;
    constexpr int kJoiningSlot = 3;
    const auto setUp = [](PlayerPlugin& target, bool follow) {
        ContentLibrary& library = target.instrument().content();
        const SlotSelection own = library.slotSelection(0);
        library.placeSlotCopy(kSteadySlot, 0);
        // A fifth up: audio of its own, which the converted slot's does not meet.
        library.retuneSlot(kSteadySlot, 100.0f, own.transpose + 7, own.fineTune, own.stretchMode, false);
        library.placeSlotCopy(kMeetingSlot, 0);
        library.retuneSlot(kMeetingSlot, 110.0f, own.transpose, own.fineTune, own.stretchMode, false);
        library.placeSlotCopy(kJoiningSlot, kSteadySlot);
        library.retuneSlot(kJoiningSlot, 90.0f, own.transpose + 7, own.fineTune, own.stretchMode, false);
        target.setParameter(parameterIndex(kSteadySlot, Outpu), 1.0f);  // outputs 3+4
        target.setParameter(parameterIndex(kMeetingSlot, Outpu), 2.0f); // 5+6
        target.setParameter(parameterIndex(kJoiningSlot, Outpu), 3.0f); // 7+8
        target.setParameter(kHostTempoParameter, follow ? 1.0f : 0.0f);
        std::vector<MidiMessage> notes;
        for (const int slot : {0, kSteadySlot, kMeetingSlot, kJoiningSlot}) {
            const std::uint8_t bytes[3] = {0x90, static_cast<std::uint8_t>(kFirstSlotNote + slot), 100};
            notes.push_back(makeMidiMessage(0, bytes, 3));
        }
        target.instrument().processMidi(notes.data(), static_cast<int>(notes.size()));
    };
    const auto sounds = [](const std::vector<float>& channel) {
        return std::any_of(channel.begin(), channel.end(), [](float v) { return v != 0.0f; });
    };
    for (const VstIntPtr level : {VstIntPtr{0}, VstIntPtr{kVstProcessLevelOffline}}) {
        SCOPED_TRACE(level == 0 ? "in real time" : "offline");
        PlayerPlugin following{tempoHost};
        following.setSampleRate(44100.0f);
        following.resume();
        setUp(following, true);
        processLevel = level;
        hostTime.samplePos = 0.0;
        std::vector<std::vector<float>> steady;
        int skipped = 0;
        int cut = 0;
        const auto start = std::chrono::steady_clock::now();
        // Until the slot has followed, and a second on: the held loop keeps sounding after the swap.
        for (int after = 0;
             after < 86 && std::chrono::steady_clock::now() - start < std::chrono::seconds(60);) {
            hostTime.flags = kVstTransportPlaying | kVstTempoValid;
            hostTime.tempo = 100.0;
            following.processReplacing(nullptr, pointers, kBlock);
            hostTime.samplePos += kBlock;
            skipped += following.instrument().audioGuard().skipped() ? 1 : 0;
            cut += sounds(buffers[0]) && sounds(buffers[4]) && sounds(buffers[6]) ? 0 : 1;
            steady.push_back(buffers[2]);
            steady.push_back(buffers[3]);
            after += following.instrument().followedHostTempo() == 100.0f ? 1 : 0;
        }
        ASSERT_EQ(following.instrument().followedHostTempo(), 100.0f);
        const SlotSelection followed = following.instrument().content().slotSelection(0);
        EXPECT_EQ(followed.tempo, 100.0f);
        const LoadedSample* sample = following.instrument().content().samples().findLoadedSample(followed);
        ASSERT_NE(sample, nullptr);
        EXPECT_NEAR(sample->header.length, 211680, 1);
        EXPECT_EQ(sample->refCount, 2) << "slot 0 and the slot that met it";
        const LoadedSample* steadySample = following.instrument().content().samples().findLoadedSample(
            following.instrument().content().slotSelection(kJoiningSlot));
        ASSERT_NE(steadySample, nullptr);
        EXPECT_EQ(steadySample->refCount, 2) << "the steady slot and the one that joined it";
        EXPECT_EQ(skipped, 0) << "blocks the guard kept out";
        EXPECT_EQ(cut, 0) << "silent blocks of the loops on the slots that followed";

        PlayerPlugin reference{tempoHost};
        reference.setSampleRate(44100.0f);
        reference.resume();
        setUp(reference, false);
        hostTime.samplePos = 0.0;
        for (std::size_t b = 0; b < steady.size(); b += 2) {
            hostTime.flags = kVstTransportPlaying | kVstTempoValid;
            hostTime.tempo = 100.0;
            reference.processReplacing(nullptr, pointers, kBlock);
            hostTime.samplePos += kBlock;
            ASSERT_TRUE(sounds(buffers[2]));
            ASSERT_EQ(buffers[2], steady[b]) << "block " << b / 2;
            ASSERT_EQ(buffers[3], steady[b + 1]) << "block " << b / 2;
        }
        processLevel = 0;
    }
}

// A ramp converts nothing until it has ended; a host that stops giving a tempo, or gives bad ones, leaves the
// slots at the last good tempo.
TEST_F(HostTempoFollowTest, ARampWaitsAndBadTemposKeepTheLastGoodOne) {
    plugin.setParameter(kHostTempoParameter, 1.0f);
    for (int b = 0; b < 200; ++b) {
        renderBlock(100.0 + 0.2 * b);
    }
    EXPECT_EQ(selectionOf(0).tempo, 120.0f) << "nothing converts during the ramp";
    renderUntilConverted(140.0);
    for (const double bad : {0.0, std::nan(""), 1e9 * 0.0 - 5.0}) {
        for (int b = 0; b < 60; ++b) {
            renderBlock(bad);
        }
    }
    hostTime.flags = kVstTransportPlaying;
    for (int b = 0; b < 60; ++b) {
        plugin.processReplacing(nullptr, pointers, kBlock);
    }
    EXPECT_EQ(selectionOf(0).tempo, 140.0f);
    // Far beyond the slots' range: the nearest bound.
    renderUntilConverted(240.0);
    for (int b = 0; b < 100; ++b) {
        renderBlock(1e9);
    }
    EXPECT_EQ(selectionOf(0).tempo, 240.0f);
}

} // namespace
} // namespace kuvaro::test
