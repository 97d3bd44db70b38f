// SPDX-License-Identifier: GPL-2.0-or-later
// The tempo follow's exchange of audio while the audio thread renders and plays the slots being exchanged,
// and a host thread restores states and reads the chunk and the slots' samples meanwhile. Run under
// ThreadSanitizer, an exchange that meets a block, or audio freed while a voice reads it, is a reported
// fault.
#include "PluginThreadsFixture.h"

#include <atomic>
#include <chrono>
#include <cstring>
#include <thread>

namespace kuvaro {
namespace {

using test::Blocks;
using test::MidiList;
using test::PluginThreads;

std::atomic<double> reportedTempo{0.0};

VstIntPtr VSTCALLBACK tempoHost(AEffect* effect, std::int32_t opcode, std::int32_t index, VstIntPtr value,
                                void* ptr, float opt) {
    if (opcode != audioMasterGetTime) {
        return test::quietHost(effect, opcode, index, value, ptr, opt);
    }
    // Only the audio thread asks.
    static VstTimeInfo info{};
    info.sampleRate = 44100.0;
    info.tempo = reportedTempo.load();
    info.flags = kVstTransportPlaying | kVstTempoValid;
    return reinterpret_cast<VstIntPtr>(&info);
}

TEST_F(PluginThreads, TempoChangesSwapAudioWhileVoicesPlayItAndStateCallsRun) {
    reportedTempo.store(100.0);
    PlayerPlugin plugin{tempoHost};
    plugin.resume();
    // The test sample in slots 24 and 25, a fifth apart: two entries exchanged at every change.
    Program program = test::testProgram();
    program.selections[kUserBankFirst + 1] = program.selections[kUserBankFirst];
    program.selections[kUserBankFirst + 1].transpose = 7;
    EXPECT_EQ(plugin.setChunk(&program, sizeof program, false), 4064);
    plugin.setParameter(kHostTempoParameter, 1.0f);

    std::atomic<bool> done{false};
    std::atomic<int> blocks{0};
    std::thread audio([&] {
        MidiList list;
        Blocks output;
        for (int round = 0; !done.load(); ++round) {
            if (round % 50 == 0) {
                list.add(0, 0x90, 60, 100).add(1, 0x90, 61, 90);
            } else if (round % 50 == 40) {
                list.add(0, 0x80, 60, 0).add(1, 0x80, 61, 0);
            }
            test::sendMidi(plugin, list);
            output.render(plugin);
            blocks.fetch_add(1);
        }
    });
    const auto follows = [&](double tempo) {
        reportedTempo.store(tempo);
        const auto start = std::chrono::steady_clock::now();
        while (plugin.instrument().followedHostTempo() != static_cast<float>(tempo) &&
               std::chrono::steady_clock::now() - start < std::chrono::seconds(60)) {
            // The host reads the state and the editor the slot's sample while the worker follows.
            void* data = nullptr;
            EXPECT_GE(plugin.getChunk(&data, false), 4064);
            plugin.instrument().content().readSlot(kUserBankFirst,
                                                   [](const SlotSelection&, const LoadedSample* s) {
                                                       EXPECT_TRUE(s == nullptr || s->header.length > 0);
                                                   });
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        return plugin.instrument().followedHostTempo() == static_cast<float>(tempo);
    };
    for (int round = 0; round < 6; ++round) {
        ASSERT_TRUE(follows(round % 2 ? 100.0 : 130.0)) << round;
        if (round == 3) {
            // A restore between two changes takes the guard as it always has.
            Program copy = program;
            EXPECT_EQ(plugin.setChunk(&copy, sizeof copy, false), 4064);
            plugin.setParameter(kHostTempoParameter, 1.0f); // a chunk without the extension turns it off
        }
    }
    done.store(true);
    audio.join();

    // Each slot holds its own entry, converted to the last tempo.
    for (const int slot : {kUserBankFirst, kUserBankFirst + 1}) {
        const SlotSelection selection = plugin.instrument().content().slotSelection(slot);
        EXPECT_EQ(selection.tempo, 100.0f) << slot;
        const LoadedSample* sample = plugin.instrument().content().samples().findLoadedSample(selection);
        ASSERT_TRUE(sample && sample->data) << slot;
        EXPECT_EQ(sample->refCount, 1) << slot;
        EXPECT_NEAR(sample->header.length, test::kTestSampleFrames * 120 / 100, 1) << slot;
    }
}

} // namespace
} // namespace kuvaro
