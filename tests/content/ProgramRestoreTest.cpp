// SPDX-License-Identifier: GPL-2.0-or-later
// Restoring a state, and the one way every slot operation loads: what it needs is read and converted before
// the guard is taken, and the guard only sees the swap.
#include "content/ContentLibrary.h"
#include "content/ZbkWriter.h"

#include "ContentFixture.h"

#include <cmath>
#include <cstring>
#include <gtest/gtest.h>

namespace kuvaro {
namespace {

using test::ContentFixture;
using test::frames;
using test::selectionOf;

class ProgramRestore : public ContentFixture {
protected:
    // Sample 0 recorded at 100 BPM, sample 1 at 50 (below what the editor lets a slot ask for).
    void writeLibrary() {
        ZbkWriter writer;
        writer.addCategory("Loops");
        writer.addSubCategory(0, "Two");
        writer.addSample(0, 0, {"hundred", 100.0f, 44100, false}, {frames(3000, 1)});
        writer.addSample(0, 0, {"fifty", 50.0f, 44100, true}, {frames(2000, 2), frames(2000, 3)});
        writeContent(writer);
    }

    // A state with the given selections in the user bank, everything else as a new program has it.
    static Program stateWith(const std::vector<SlotSelection>& selections) {
        Program state{};
        for (int slot = 0; slot < kSlotCount; ++slot) {
            writeSlotDefaults(state, slot);
            state.selections[slot] = emptySelection();
        }
        for (std::size_t i = 0; i < selections.size(); ++i) {
            state.selections[kUserBankFirst + i] = selections[i];
        }
        return state;
    }

    bool nothingPreparedUnderTheGuard() const {
        for (const std::string& line : log) {
            if (line.find("GUARDED") != std::string::npos) {
                return false;
            }
        }
        return true;
    }
};

TEST_F(ProgramRestore, TempoBoundedToTheEditorsRangeUnlessItIsTheRecordingsOwn) {
    writeLibrary();
    ContentLibrary& content = makeLibrary(); // the restore locates the content itself
    SlotSelection empty = emptySelection();
    empty.tempo = 5.0f;
    const struct {
        SlotSelection selection;
        float tempo;         // stored afterwards
        std::int32_t length; // of the loaded audio
    } cases[] = {
        {selectionOf(0, 0, 0, 30.0f), 60.0f, 5000}, // 100 / 60 of 3000 frames
        {selectionOf(0, 0, 0, 1000.0f), 240.0f, 1250},
        {selectionOf(0, 0, 0, NAN), 120.0f, 2500},
        {selectionOf(0, 0, 0, -INFINITY), 60.0f, 5000},
        {selectionOf(0, 0, 0, 150.0f), 150.0f, 2000},
        {selectionOf(0, 0, 1, 50.0f), 50.0f, 2000}, // its own tempo: kept, not converted
        {selectionOf(0, 0, 1, 55.0f), 60.0f, 1667},
        {selectionOf(0, 0, 1, 1.0f / 4096.0f), 60.0f, 1667},
        {selectionOf(0, 3, 0, 5.0f), 5.0f, 0}, // names no sample: nothing to convert
        {empty, 5.0f, 0},                      // an empty slot is left alone
    };
    std::vector<SlotSelection> selections;
    for (const auto& c : cases) {
        selections.push_back(c.selection);
    }
    const Program state = stateWith(selections);
    content.restoreProgram(&state, sizeof state);
    EXPECT_TRUE(content.contentLoaded());
    EXPECT_TRUE(nothingPreparedUnderTheGuard());
    for (std::size_t i = 0; i < std::size(cases); ++i) {
        const SlotSelection& stored = program.selections[kUserBankFirst + i];
        EXPECT_EQ(stored.tempo, cases[i].tempo) << i;
        SlotSelection others = stored;
        others.tempo = cases[i].selection.tempo;
        EXPECT_EQ(std::memcmp(&others, &cases[i].selection, sizeof others), 0)
            << i << ": only the tempo changes";
        const LoadedSample* sample = content.samples().findLoadedSample(stored);
        EXPECT_EQ(sample && sample->data ? sample->header.length : 0, cases[i].length) << i;
    }
}

TEST_F(ProgramRestore, WithoutContentTheStoredTemposStay) {
    ContentLibrary& content = makeLibrary(); // no content file: the locate is cancelled
    const Program state = stateWith({selectionOf(0, 0, 0, 30.0f), selectionOf(0, 0, 1, 1000.0f)});
    content.restoreProgram(&state, sizeof state);
    EXPECT_FALSE(content.contentLoaded());
    EXPECT_EQ(std::memcmp(&program, &state, sizeof state), 0);
}

// Every operation ends with audio in every slot that names a sample, read before the guard was taken. The
// cases are those where the releases before an acquisition decide whether it loads: the same sample placed
// again, a slot copied onto itself, a bank reselected while a user slot shares one of its samples, a retune
// to the settings the slot has, and a restore of the state as it is.
TEST_F(ProgramRestore, EveryOperationPreparesWhatItLoads) {
    writeLibrary();
    ContentLibrary& content = loadedLibrary();
    const std::function<void()> operations[] = {
        [&] { content.selectSubCategory(0, 0); },
        [&] { content.placeSample(30, 0, 0, 1); },
        [&] { content.placeSample(30, 0, 0, 1); },
        [&] { content.placeSlotCopy(31, 0); },
        [&] { content.placeSlotCopy(31, 31); },
        [&] { content.placeSlotCopy(32, 1); },
        [&] { content.selectSubCategory(0, 0); },
        [&] { content.retuneSlot(32, 75.0f, 3, 20, 3, true); },
        [&] { content.retuneSlot(32, 75.0f, 3, 20, 3, true); },
        [&] { content.restoreProgram(&program, sizeof program); },
        [&] { content.selectFirstCategory(); },
        [&] { content.clearUserBank(); },
    };
    int step = 0;
    for (const auto& operation : operations) {
        log.clear();
        operation();
        EXPECT_TRUE(nothingPreparedUnderTheGuard()) << "operation " << step;
        int held = 0;
        for (int slot = 0; slot < kSlotCount; ++slot) {
            const SlotSelection& selection = program.selections[slot];
            if (!selection.isLoadable()) {
                continue;
            }
            const LoadedSample* sample = content.samples().findLoadedSample(selection);
            ASSERT_TRUE(sample && sample->data) << "operation " << step << ", slot " << slot;
            ++held;
        }
        int references = 0;
        for (const LoadedSample& entry : content.samples().entries) {
            references += entry.refCount;
            EXPECT_EQ(entry.refCount == 0, entry.data == nullptr) << "operation " << step;
        }
        EXPECT_EQ(references, held) << "operation " << step;
        ++step;
    }
    EXPECT_FALSE(program.selections[31].isLoadable()) << "a slot copied onto itself ends empty";
}

} // namespace
} // namespace kuvaro
