// SPDX-License-Identifier: GPL-2.0-or-later
// The state calls on a host thread while MIDI flows on the audio thread: the all-notes-off controllers stop
// voices while restores stop them too, program changes re-apply the program while the host reads it. Run
// under ThreadSanitizer, any unguarded meeting of the two sides is a reported race.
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

TEST_F(PluginThreads, StateCallsWhileNotesControllersAndProgramChangesFlow) {
    PlayerPlugin plugin{test::quietHost};
    plugin.resume();
    // Two states that swap loaded samples: the test sample in slot 24, or in slot 25 at another tempo.
    const Program first = test::testProgram();
    Program second = first;
    second.selections[kUserBankFirst + 1] = second.selections[kUserBankFirst];
    second.selections[kUserBankFirst + 1].tempo = 100.0f;
    second.selections[kUserBankFirst] = emptySelection();
    std::memcpy(second.name, "second", 7);

    std::atomic<bool> done{false};
    std::atomic<int> blocks{0};
    std::thread audio([&] {
        MidiList list;
        Blocks output;
        for (int round = 0; !done.load(); ++round) {
            list.add(0, 0x90, 60, 100).add(1, 0x90, 61, 90).add(2, 0x90, 36, 80);
            list.add(3, 0xB0, 120 + round % 8, 0).add(4, 0xC0, 0, 0).add(5, 0x80, 61, 0);
            test::sendMidi(plugin, list);
            output.render(plugin);
            blocks.fetch_add(1);
        }
    });
    const Program* last = &first;
    for (int round = 0; round < 40; ++round) {
        last = round % 2 ? &first : &second;
        Program copy = *last;
        EXPECT_EQ(plugin.setChunk(&copy, sizeof copy, false), 4064);
        void* data = nullptr;
        ASSERT_EQ(plugin.getChunk(&data, false), 4064 + 16);
        Program read;
        std::memcpy(&read, data, sizeof read);
        EXPECT_EQ(std::memcmp(read.selections, last->selections, sizeof read.selections), 0) << round;
        plugin.setProgram(0);
        EXPECT_EQ(plugin.getProgram(), 0);
        // Give the audio thread blocks between the restores.
        for (const int seen = blocks.load(); blocks.load() < seen + 3;) {
            std::this_thread::yield();
        }
    }
    done.store(true);
    audio.join();

    void* data = nullptr;
    plugin.getChunk(&data, false);
    EXPECT_EQ(std::memcmp(data, last, sizeof *last), 0) << "program changes re-apply the stored values";
    const LoadedSample* sample =
        plugin.instrument().content().samples().findLoadedSample(last->selections[kUserBankFirst]);
    ASSERT_TRUE(sample && sample->data);
    EXPECT_EQ(sample->refCount, 1);
}

// A restore that asks for more conversion than its share returns with the rest left to the worker, which
// converts it while blocks play on and swaps each slot in: silent before, sounding after. The worker is held
// back (the test keeps the library) until setChunk has returned, so that what was left is seen.
TEST_F(PluginThreads, SetChunkReturnsBeforeTheWorkerHasConvertedTheRest) {
    PlayerPlugin plugin{test::quietHost};
    plugin.resume();
    ContentLibrary& content = plugin.instrument().content();
    content.setRestoreWork(0);
    Program state = test::testProgram();
    const float tempos[] = {90.0f, 100.0f, 110.0f, 130.0f}; // none the recording's own
    for (int i = 0; i < 4; ++i) {
        state.selections[kUserBankFirst + i] = state.selections[kUserBankFirst];
        state.selections[kUserBankFirst + i].tempo = tempos[i];
    }
    const auto sounds = [&](int note) {
        MidiList list;
        list.add(0, 0x90, note, 100);
        test::sendMidi(plugin, list);
        Blocks output;
        const bool sounded = output.render(plugin);
        list.add(0, 0xB0, 123, 0); // all notes off
        test::sendMidi(plugin, list);
        output.render(plugin);
        return sounded;
    };
    {
        const auto hold = content.exclusive();
        EXPECT_EQ(plugin.setChunk(&state, sizeof state, false), 4064);
        EXPECT_EQ(content.awaitingCount(), 4);
        for (int i = 0; i < 4; ++i) {
            EXPECT_FALSE(sounds(60 + i)) << i;
        }
    }
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    while (content.awaitingCount() > 0 && std::chrono::steady_clock::now() < deadline) {
        test::Blocks output;
        output.render(plugin);
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    ASSERT_EQ(content.awaitingCount(), 0);
    for (int i = 0; i < 4; ++i) {
        EXPECT_TRUE(sounds(60 + i)) << i;
    }
}

} // namespace
} // namespace kuvaro
