// SPDX-License-Identifier: GPL-2.0-or-later
#include "content/ContentLibrary.h"
#include "content/NameOrder.h"
#include "content/ZbkWriter.h"

#include "ContentFixture.h"

#include <bit>
#include <gtest/gtest.h>

namespace kuvaro {
namespace {

using test::ContentFixture;
using test::frames;
using test::selectionOf;

// Checks how filling, copying, retuning and clearing slots moves three things together: the
// selections in the program, the slot parameters, and the reference counts of the loaded samples.
// A test writes a content file, opens it with loadedLibrary, runs one or more ContentLibrary
// calls, then compares program with the entries of content.samples(). Where the order of work
// matters, log is cleared just before the call under test, so that it holds only the waits (cursor
// lines), cut notes and stopped samples of that call. The name ordering behind the first category
// is tested on its own, without a library.
class SlotSelectionTest : public ContentFixture {
protected:
    // "beats" (category 0) with sub-categories of 5 and 3 samples, "Ambient" (1) with one of 2, "ambient
    // pads" (2) with one of 1.
    void writeLibrary() {
        ZbkWriter writer;
        writer.addCategory("beats");
        writer.addCategory("Ambient");
        writer.addCategory("ambient pads");
        writer.addSubCategory(0, "Five");
        writer.addSubCategory(0, "Three");
        writer.addSubCategory(1, "Two");
        writer.addSubCategory(2, "One");
        for (int i = 0; i < 5; ++i) {
            // The tempos run from 100 to 104, so a slot's tempo alone tells which sample it took.
            // The second argument of frames differs for every sample in the library.
            writer.addSample(0, 0, {"five", 100.0f + static_cast<float>(i), 44100, false}, {frames(20, i)});
        }
        for (int i = 0; i < 3; ++i) {
            writer.addSample(0, 1, {"three", 120.0f, 44100, false}, {frames(20, 10 + i)});
        }
        writer.addSample(1, 0, {"two a", 80.0f, 44100, false}, {frames(20, 20)});
        writer.addSample(1, 0, {"two b", 80.0f, 44100, false}, {frames(20, 21)});
        writer.addSample(2, 0, {"one", 70.0f, 44100, false}, {frames(20, 30)});
        writeContent(writer);
    }

    // Compares the selection by key with an empty one, then the first kDefaultedParams parameters
    // with their defaults. Parameters after those are not looked at, since a slot may keep them
    // when it is emptied.
    void expectEmptyWithDefaults(int slot) {
        const SlotSelection& selection = program.selections[slot];
        const SlotSelection empty = emptySelection();
        EXPECT_TRUE(sameKey(selection, empty)) << "slot " << slot;
        for (int p = 0; p < kDefaultedParams; ++p) {
            EXPECT_EQ(program.param(slot, static_cast<SlotParam>(p)), kSlotDefaults[p]) << slot << " " << p;
        }
    }
};

// Comparing bits pins the exact float: 0x3F4CCCCD is the one nearest to 0.8 and 0x3F36DB6E the one
// nearest to 5/7. A default that is off in the last place fails here.
TEST_F(SlotSelectionTest, DefaultsAreTheStoredBitPatterns) {
    EXPECT_EQ(std::bit_cast<std::uint32_t>(kSlotDefaults[Volum]), 0x3F4CCCCDu);
    EXPECT_EQ(std::bit_cast<std::uint32_t>(kSlotDefaults[Quant]), 0x3F36DB6Eu);
}

TEST_F(SlotSelectionTest, BrowseBankAfterAFiveSampleSubCategory) {
    writeLibrary();
    ContentLibrary& content = loadedLibrary();
    content.selectSubCategory(0, 1); // three samples first, so that slots 3 and 4 change hands
    for (int slot = 0; slot < kSlotCount; ++slot) {
        // Both values differ from what an assignment leaves behind: Start has to go back to 0
        // where a slot is assigned, while Outpu has to survive. Without these marks a missing
        // reset would go unseen.
        program.setParam(slot, Start, 0.25f);
        program.setParam(slot, Outpu, 2.0f);
    }
    // Slot 30 lies in the user bank. Its selection is copied here so that the browse change below
    // can be shown to leave it alone.
    content.placeSample(30, 1, 0, 1);
    const SlotSelection user = program.selections[30];

    content.selectSubCategory(0, 0);
    for (int slot = 0; slot < 5; ++slot) {
        const SlotSelection& selection = program.selections[slot];
        EXPECT_EQ(selection.category, 0);
        EXPECT_EQ(selection.subCategory, 0);
        EXPECT_EQ(selection.sample, slot);
        EXPECT_EQ(selection.tempo, 100.0f + static_cast<float>(slot)); // the sample's own tempo
        EXPECT_EQ(selection.transpose, 0);
        EXPECT_EQ(selection.stretchMode, 1);
        EXPECT_EQ(program.param(slot, Start), 0.0f);
        EXPECT_EQ(program.param(slot, Outpu), 2.0f); // kept
        const LoadedSample* sample = content.samples().findLoadedSample(selection);
        ASSERT_TRUE(sample && sample->data) << slot;
        EXPECT_EQ(sample->refCount, 1);
    }
    // The new sub-category fills only slots 0 to 4. The rest of the browse bank has to be emptied,
    // not left with older contents.
    for (int slot = 5; slot < kBankSize; ++slot) {
        expectEmptyWithDefaults(slot);
    }
    EXPECT_TRUE(sameKey(program.selections[30], user));
    EXPECT_EQ(program.param(30, Start), 0.0f);
    EXPECT_EQ(program.param(31, Start), 0.25f); // the user bank is not touched
    EXPECT_EQ(content.browseCategory(), 0);
    EXPECT_EQ(content.browseSubCategory(), 0);
    // Exactly the five browse samples and the user's one are held.
    int held = 0;
    // Summing the counts over all entries also catches leaks: had the three samples chosen first
    // stayed held, the sum would be 9 instead of 6.
    for (const LoadedSample& entry : content.samples().entries) {
        held += entry.refCount;
    }
    EXPECT_EQ(held, 6);
}

// Slot 24 holds the same entry as browse slot 2, so letting go of the browse bank takes its count
// from 2 to 1 and never to 0. The audio must therefore stay at the same address, while the four
// unshared samples go and come back.
TEST_F(SlotSelectionTest, ReselectingKeepsASampleTheUserBankAlsoHolds) {
    writeLibrary();
    ContentLibrary& content = loadedLibrary();
    content.selectSubCategory(0, 0);
    content.placeSlotCopy(24, 2);
    const LoadedSample* shared = content.samples().findLoadedSample(program.selections[2]);
    ASSERT_TRUE(shared && shared->data);
    EXPECT_EQ(shared->refCount, 2);
    const std::int16_t* audio = shared->data;
    log.clear();

    content.selectSubCategory(0, 0);
    EXPECT_EQ(shared->data, audio); // never freed
    EXPECT_EQ(shared->refCount, 2);
    // The other four were released (their audio freed) and read again, all in one wait.
    EXPECT_EQ(loadCount(), 1);
    int freed = 0;
    for (const std::string& line : log) {
        // An entry is logged by its position in the entries array, which the pointer difference
        // gives. The shared entry must not appear among those stopped with audio.
        EXPECT_NE(line, "stop " + std::to_string(shared - content.samples().entries) + " with audio");
        // The test rfind(text, 0) == 0 means "starts with", and the bool adds 1 for each line that
        // reports freed audio.
        freed += line.rfind("stop ", 0) == 0 && line.find(" with audio") != std::string::npos;
    }
    EXPECT_EQ(freed, 4);
    for (int slot = 0; slot < 5; ++slot) {
        const LoadedSample* sample = content.samples().findLoadedSample(program.selections[slot]);
        ASSERT_TRUE(sample && sample->data) << slot;
    }
}

TEST_F(SlotSelectionTest, RetuningSlotsConvertsThemBeforeTheGuardAndSwapsThemInUnderIt) {
    writeLibrary();
    ContentLibrary& content = loadedLibrary();
    content.selectSubCategory(0, 0); // five samples at 100..104 bpm
    content.placeSlotCopy(24, 0);
    log.clear();
    // Slots 0 and 24 hold the same 100 bpm sample and slot 3 the one at 103 bpm, so three slots
    // need only two conversions.
    const int slots[] = {0, 3, 24};
    content.retuneSlots(slots, 50.0f, 0, 0, 3, false);
    // One wait, outside the guard, for the two conversions (slots 0 and 24 share one); under the guard only
    // the old entries go.
    ASSERT_GE(log.size(), 2u);
    EXPECT_EQ(log[0], "cursor 1");
    EXPECT_EQ(log[1], "cursor 0");
    EXPECT_EQ(loadCount(), 1);
    // Everything after the wait must be a stop line. A further cursor line here would mean that
    // samples were read while the guard was held.
    for (std::size_t i = 2; i < log.size(); ++i) {
        EXPECT_EQ(log[i].rfind("stop ", 0), 0u) << log[i];
    }
    for (int slot : slots) {
        EXPECT_EQ(program.selections[slot].tempo, 50.0f) << slot;
        EXPECT_EQ(program.selections[slot].stretchMode, 3) << slot;
    }
    const LoadedSample* shared = content.samples().findLoadedSample(program.selections[0]);
    ASSERT_TRUE(shared && shared->data);
    EXPECT_EQ(shared->refCount, 2);
    EXPECT_EQ(shared->header.length, 40); // 20 frames at 100 bpm played at 50
    // 20 frames * 103 / 50 gives 41.2, held as 41 whole frames.
    EXPECT_EQ(content.samples().findLoadedSample(program.selections[3])->header.length, 41); // 103 bpm
    EXPECT_EQ(content.samples().findLoadedSample(program.selections[24]), shared);
}

TEST_F(SlotSelectionTest, AssigningCutsHeldNotesAndResetsParameters) {
    writeLibrary();
    ContentLibrary& content = loadedLibrary();
    content.placeSample(40, 0, 0, 3);
    // Moved away from the default so that the reset by the second placeSample shows.
    program.setParam(40, Volum, 0.1f);
    log.clear();
    // The index is taken before the second assignment, because the log has to name the entry held
    // until then, and the selection may lead to another entry afterwards.
    const auto index = std::to_string(content.samples().findLoadedSample(program.selections[40]) -
                                      content.samples().entries);
    content.placeSample(40, 0, 0, 3); // the same sample again
    EXPECT_EQ(program.param(40, Volum), kSlotDefaults[Volum]);
    // The sample is read again before the guard is taken; then, under it, the held note is cut, the old
    // holder goes (its last release stops its voices and frees its audio) and the new one takes its place.
    EXPECT_EQ(log, (std::vector<std::string>{"cursor 1", "cursor 0", "held 40",
                                             "stop " + index + " with audio", "held 40"}));
    // One reference, not two: the new holder replaced the old one even though both have the same
    // key.
    EXPECT_EQ(content.samples().findLoadedSample(program.selections[40])->refCount, 1);
}

TEST_F(SlotSelectionTest, CopySlotCopiesSelectionAndAllFifteenValues) {
    writeLibrary();
    ContentLibrary& content = loadedLibrary();
    content.placeSample(26, 1, 0, 0);
    content.placeSample(27, 2, 0, 0);
    for (int p = 0; p < kParamsPerSlot; ++p) {
        // Gives the parameters 0.01, 0.02 and so on up to 0.15, all different, so a value that is
        // skipped or copied to the wrong place is noticed.
        program.setParam(26, static_cast<SlotParam>(p), 0.01f * static_cast<float>(p + 1));
    }
    program.selections[26].unused1[0] = 9;
    const LoadedSample* old = content.samples().findLoadedSample(program.selections[27]);
    const auto oldIndex = std::to_string(old - content.samples().entries);
    log.clear();
    content.copySlot(26, 27);
    // Only the target's old sample is stopped. There is no cursor line because the source's sample
    // is loaded already, so the copy needs no wait.
    EXPECT_EQ(log, std::vector<std::string>{"stop " + oldIndex + " with audio"}); // the target's voices
    EXPECT_TRUE(sameKey(program.selections[27], program.selections[26]));
    for (int p = 0; p < kParamsPerSlot; ++p) {
        EXPECT_EQ(program.param(27, static_cast<SlotParam>(p)), 0.01f * static_cast<float>(p + 1));
    }
}

TEST_F(SlotSelectionTest, OutOfRangeShowsTheBoxAndChangesNothing) {
    writeLibrary();
    ContentLibrary& content = loadedLibrary();
    const Program before = program;
    const struct {
        int slot, category, subCategory, sample;
        const char* text;
    } cases[] = {
        {48, 0, 0, 0, "error: index: 48, Category: 0, SubCategory: 0, Sample: 0"},
        {0, 25, 0, 0, "error: index: 0, Category: 25, SubCategory: 0, Sample: 0"},
        {0, 0, 64, 0, "error: index: 0, Category: 0, SubCategory: 64, Sample: 0"},
        {0, 0, 0, 24, "error: index: 0, Category: 0, SubCategory: 0, Sample: 24"},
        {-1, -1, -1, -1, "error: index: -1, Category: -1, SubCategory: -1, Sample: -1"},
        {3, -2, 0, 0, "error: index: 3, Category: -2, SubCategory: 0, Sample: 0"},
    };
    // The first four cases put one number out of range each, the last two use negative ones. The
    // boxes are cleared every time, so each case must show exactly one box, with all four numbers
    // in its text.
    for (const auto& c : cases) {
        boxes.clear();
        content.setSlotSample(c.slot, c.category, c.subCategory, c.sample);
        EXPECT_EQ(boxes, std::vector<std::string>{c.text});
    }
    content.placeSample(60, 0, 0, 0);
    content.placeSlotCopy(60, 0);
    content.copySlot(0, 99);
    // Compares the whole program byte by byte, after the table of cases and the three calls with a
    // bad slot, so a change to any slot or parameter counts.
    EXPECT_EQ(std::memcmp(&before, &program, sizeof program), 0);
}

// The order is strict: names that differ only in case come before each other in neither direction.
// "Zed" against "zebra" is decided at the third letter, where d follows b, so the answer is false.
TEST(NameOrder, CaseInsensitiveWithPrefixesFirst) {
    const struct {
        const char *a, *b;
        bool before;
    } cases[] = {{"Ambient", "ambient pads", true},
                 {"ambient pads", "Ambient", false},
                 {"a", "B", true},
                 {"B", "a", false},
                 {"abc", "ABC", false},
                 {"ABC", "abc", false},
                 {"", "a", true},
                 {"Zed", "zebra", false},
                 {"[x", "a", true}};
    for (const auto& c : cases) {
        // "[" lies between the upper- and lower-case letters: it sorts first only because letters fold down.
        EXPECT_EQ(nameBefore(c.a, c.b), c.before) << c.a << " / " << c.b;
    }
}

TEST_F(SlotSelectionTest, FirstCategoryInCaseInsensitiveNameOrder) {
    writeLibrary();
    ContentLibrary& content = loadedLibrary();
    content.selectFirstCategory();
    // "Ambient" sorts before "ambient pads" (a prefix first) and both before "beats".
    EXPECT_EQ(content.browseCategory(), 1);
    EXPECT_EQ(program.selections[0].category, 1);
    // Category 1 has two samples, so slots 0 and 1 are filled and slot 2 is the first empty one.
    EXPECT_EQ(program.selections[1].sample, 1);
    expectEmptyWithDefaults(2);
}

TEST_F(SlotSelectionTest, MissingCategoryOrSubCategoryLeavesTheBrowseBankEmpty) {
    writeLibrary();
    ContentLibrary& content = loadedLibrary();
    content.selectSubCategory(0, 0);
    content.selectSubCategory(0, 5); // no such sub-category: position kept, bank empty
    EXPECT_EQ(content.browseSubCategory(), 5);
    for (int slot = 0; slot < kBankSize; ++slot) {
        expectEmptyWithDefaults(slot);
    }
    // Fills the bank again from a valid position, so that the next call has something to empty and
    // a position, 1, that it must keep.
    content.selectSubCategory(0, 1);
    content.selectSubCategory(7, 0); // no such category: the position stays
    EXPECT_EQ(content.browseSubCategory(), 1);
    expectEmptyWithDefaults(0);
    // No user slot was filled in this test, so once the browse bank is empty no entry may keep a
    // reference or a memory block.
    for (const LoadedSample& entry : content.samples().entries) {
        EXPECT_EQ(entry.refCount, 0);
        EXPECT_EQ(entry.block, nullptr);
    }
}

TEST_F(SlotSelectionTest, EmptyCatalogueAssignsNothing) {
    writeContent(ZbkWriter());
    ContentLibrary& content = loadedLibrary();
    content.selectFirstCategory();
    for (int slot = 0; slot < kSlotCount; ++slot) {
        expectEmptyWithDefaults(slot);
    }
    EXPECT_EQ(content.catalogue().categoryCount(), 0);
}

TEST_F(SlotSelectionTest, ClearUserBankReleasesAndEmpties) {
    writeLibrary();
    ContentLibrary& content = loadedLibrary();
    content.selectSubCategory(0, 0);
    // Slot 24 shares its sample with browse slot 0, while slot 47 is the only holder of its own.
    // Clearing must lower the first count from 2 to 1 and remove the second entry altogether.
    content.placeSlotCopy(24, 0);
    content.placeSample(47, 2, 0, 0);
    content.clearUserBank();
    for (int slot = kUserBankFirst; slot < kSlotCount; ++slot) {
        expectEmptyWithDefaults(slot);
    }
    EXPECT_EQ(content.samples().findLoadedSample(program.selections[0])->refCount, 1);
    // The key is built by hand because slot 47 no longer holds it. 70 is the tempo the sample was
    // written with.
    EXPECT_EQ(content.samples().findLoadedSample(selectionOf(2, 0, 0, 70.0f)), nullptr);
}

TEST_F(SlotSelectionTest, ChunkStyleReleaseAndAcquireReloadsEverySlot) {
    writeLibrary();
    ContentLibrary& content = loadedLibrary();
    content.selectSubCategory(0, 0);
    content.placeSlotCopy(24, 1);
    content.placeSample(25, 2, 0, 0);
    const Program saved = program;
    content.releaseSlotSamples();
    for (const LoadedSample& entry : content.samples().entries) {
        EXPECT_EQ(entry.refCount, 0);
    }
    // The samples are released while the old program still stands, and only then is the program
    // replaced. The copy carries selections but no references, so acquireSlotSamples has to take
    // every one anew.
    program = saved;
    log.clear();
    content.acquireSlotSamples();
    EXPECT_EQ(log, (std::vector<std::string>{"cursor 1", "cursor 0"})); // one wait for all of them
    int loaded = 0, references = 0;
    for (const LoadedSample& entry : content.samples().entries) {
        loaded += entry.data != nullptr;
        references += entry.refCount;
    }
    EXPECT_EQ(loaded, 6); // five browse samples (one shared with slot 24) and slot 25's
    // Five browse slots plus slots 24 and 25 make seven references, spread over six entries.
    EXPECT_EQ(references, 7);
    EXPECT_EQ(content.samples().findLoadedSample(program.selections[1])->refCount, 2);
}

} // namespace
} // namespace kuvaro
