// SPDX-License-Identifier: GPL-2.0-or-later
// Slot operations on the user-interface side while an audio thread renders the way note-on does: finding each
// slot's sample and reading its audio. Run under ThreadSanitizer, this shows that every change the audio side
// can see is made under the guard.
#include "content/ContentLibrary.h"
#include "content/ZbkWriter.h"

#include "ContentFixture.h"

#include <atomic>
#include <cmath>
#include <gtest/gtest.h>
#include <thread>

namespace kuvaro {
namespace {

// Adds nothing to the fixture; it gives these tests a suite name of their own.
class ContentThreading : public test::ContentFixture {};

TEST_F(ContentThreading, AudioSideNeverSeesAHalfChangedSlot) {
    ZbkWriter writer;
    writer.addCategory("Loops");
    writer.addSubCategory(0, "A");
    writer.addSubCategory(0, "B");
    for (int i = 0; i < 6; ++i) {
        // Each sub-category gets three loops, one of them scrambled: A has loops 0, 2 and 4, B has
        // 1, 3 and 5.
        writer.addSample(0, i % 2, {"loop", 120.0f, 44100, i % 3 == 0}, {test::frames(2000, i)});
    }
    writeContent(writer);
    ContentLibrary& content = loadedLibrary();

    std::atomic<bool> stop{false};
    std::atomic<long> blocks{0};
    std::thread audio([&] {
        long checksum = 0;
        while (!stop.load()) {
            // When the guard refuses the block, the audio side skips it and tries again later.
            // endBlock() belongs only to a block that was begun.
            if (guard.beginBlock()) {
                for (const SlotSelection& selection : program.selections) {
                    if (const LoadedSample* sample = content.samples().findLoadedSample(selection)) {
                        if (sample->data) {
                            // Reading the last value as well as the first catches a length that
                            // does not belong to the audio beside it.
                            checksum += sample->data[0] + sample->data[sample->header.length - 1];
                        }
                    }
                }
                guard.endBlock();
                blocks.fetch_add(1);
            }
            std::this_thread::yield();
        }
        EXPECT_NE(checksum, 1); // keeps the reads
    });
    // Switching between A and B keeps replacing samples while copies go into the user bank, which
    // is emptied on every tenth round.
    for (int i = 0; i < 200; ++i) {
        content.selectSubCategory(0, i % 2);
        content.placeSlotCopy(kUserBankFirst + i % kBankSize, i % 3);
        if (i % 10 == 9) {
            content.clearUserBank();
        }
        std::this_thread::yield();
    }
    // Released while the audio thread is still running, so that giving up the samples is put to
    // the test too.
    content.releaseSlotSamples();
    stop.store(true);
    audio.join();
    // Without a single rendered block the run would have shown nothing.
    EXPECT_GT(blocks.load(), 0);
}

TEST_F(ContentThreading, SlotsConvertedSideBySide) {
    ZbkWriter writer;
    writer.addCategory("Loops");
    writer.addSubCategory(0, "A");
    writer.addSample(0, 0, {"loop", 120.0f, 44100, false}, {test::frames(6000, 1), test::frames(6000, 2)});
    writeContent(writer);
    ContentLibrary& content = loadedLibrary();
    for (int slot = 0; slot < 6; ++slot) {
        // Set directly in the program, so nothing is loaded until acquireSlotSamples() finds six
        // tempos of one loop to convert.
        program.selections[slot] = test::selectionOf(0, 0, 0, 100.0f + 10.0f * static_cast<float>(slot));
    }
    content.acquireSlotSamples();
    for (int slot = 0; slot < 6; ++slot) {
        const LoadedSample* sample = content.samples().findLoadedSample(program.selections[slot]);
        ASSERT_TRUE(sample && sample->data) << slot;
        // The length scales with the loop's tempo over the slot's: 7200 frames at 100 BPM, the
        // original 6000 at 120 and 4800 at 150.
        EXPECT_EQ(sample->header.length, std::lround(6000.0 * 120.0 / (100.0 + 10.0 * slot))) << slot;
    }
}

} // namespace
} // namespace kuvaro
