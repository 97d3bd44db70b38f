// SPDX-License-Identifier: GPL-2.0-or-later
// The window on content it must cope with: none at all, a library filled to every limit with names that fill
// their fields, and slots whose selections name samples the library does not have. Every action stays
// defined: no crash, no access out of bounds (the checked build), and the documented result.
#include "editor/EditorFixture.h"

#include "editor/controls/BrowserList.h"
#include "editor/controls/KeyButton.h"
#include "editor/controls/LoopDisplay.h"
#include "editor/controls/MenuField.h"

namespace kuvaro::test {

namespace {

LibraryLayout noContent() {
    LibraryLayout library;
    library.file = false;
    return library;
}

// 25 categories of 64 sub-categories each, every name 23 characters (a full field), one sample each but
// for the last sub-category of the first category, which holds 24.
LibraryLayout fullLibrary() {
    LibraryLayout library;
    library.frames = 64;
    for (int c = 0; c < 25; ++c) {
        LibraryLayout::Category category;
        category.name = "Category with long nam" + std::string(1, static_cast<char>('A' + (24 - c)));
        for (int u = 0; u < 64; ++u) {
            char name[32];
            std::snprintf(name, sizeof name, "Sub-category number %03d", u);
            category.subs.push_back({name, c == 0 && u == 63 ? 24 : 1});
        }
        library.categories.push_back(category);
    }
    return library;
}

} // namespace

class EditorWithoutContent : public EditorTest {
protected:
    EditorWithoutContent() : EditorTest(noContent()) {}
};

TEST_F(EditorWithoutContent, EveryViewWorksOnNothing) {
    open();
    click(layout::kTagExpandBar);
    EXPECT_STREQ(editor->getCategoryText(), "NO ZBK-FILE LOADED!");
    EXPECT_EQ(view<MenuField>(layout::kTagCategoryMenu)->getNbEntries(), 0);
    EXPECT_EQ(view<BrowserList>(layout::kTagContentList)->getItemCount(), 0);
    // Keys, the process switch, Alt on a key and the switches of the lower panel change no selection.
    const Program before = plugin->instrument().program();
    clickKey(0);
    clickKey(0, kLButton | kAlt);
    click(layout::kTagProcess, kLButton | kControl);
    // The process switch wrote its settings into the empty selection it had selected, and loaded nothing.
    EXPECT_EQ(selection(24).stretchMode, 3);
    click(layout::kTagBack);
    click(layout::kTagNew);
    for (int slot = 0; slot < kSlotCount; ++slot) {
        EXPECT_EQ(selection(slot).category, -1);
    }
    EXPECT_EQ(std::memcmp(before.values, plugin->instrument().program().values, sizeof before.values), 0);
}

class EditorOnAFullLibrary : public EditorTest {
protected:
    EditorOnAFullLibrary() : EditorTest(fullLibrary()) {}
};

TEST_F(EditorOnAFullLibrary, ListsAndMenusHoldEveryEntryAndScrollToTheLast) {
    open();
    click(layout::kTagExpandBar);
    click(layout::kTagFollow);
    auto* contents = view<BrowserList>(layout::kTagContentList);
    auto* samples = view<BrowserList>(layout::kTagSampleList);
    ASSERT_EQ(contents->getItemCount(), 25);
    // The names sort by their last letter here: category 24 ("...A") first.
    EXPECT_EQ(contents->getItem(0)->index, 24);
    EXPECT_EQ(std::strlen(contents->getItem(0)->name), 23u);
    auto* menu = view<MenuField>(layout::kTagCategoryMenu);
    ASSERT_EQ(menu->getNbEntries(), 25);
    for (int i = 0; i < 25; ++i) {
        EXPECT_EQ(menu->getSubMenu(i)->getNbEntries(), 64) << i;
    }

    // Category 0 sorts last: scroll to it, open it, scroll to its last sub-category and open that.
    for (int i = 0; i < 30; ++i) {
        input().wheel(centre(contents), -1.0f);
    }
    run();
    EXPECT_EQ(contents->getFirstVisible(), 25 - contents->getRows());
    input().doubleClick(cellPoint(layout::kTagContentList, 24));
    run();
    ASSERT_EQ(contents->getItemCount(), 64);
    for (int i = 0; i < 70; ++i) {
        input().wheel(centre(contents), -1.0f);
    }
    run();
    input().doubleClick(cellPoint(layout::kTagContentList, 63));
    run();
    EXPECT_EQ(samples->getItemCount(), 24);
    EXPECT_EQ(selection(23).subCategory, 63);
    EXPECT_EQ(selection(23).sample, 23);
    // The category text holds both full names.
    EXPECT_STREQ(editor->getCategoryText(), "Category with long namY / Sub-category number 063");

    // All 24 samples double-clicked into the user bank; one more changes nothing.
    for (int row = 0; row < 24; ++row) {
        input().doubleClick(cellPoint(layout::kTagSampleList, row));
        run();
    }
    EXPECT_EQ(selection(47).sample, 23);
    const Program before = plugin->instrument().program();
    input().doubleClick(cellPoint(layout::kTagSampleList, 5));
    run();
    EXPECT_EQ(std::memcmp(&before, &plugin->instrument().program(), sizeof before), 0);
}

TEST_F(EditorTest, SlotsNamingSamplesTheLibraryLacksShowNothingAndStayAsTheyAre) {
    open();
    click(layout::kTagExpandBar);
    click(layout::kTagFollow);
    Program restored = plugin->instrument().program();
    const SlotSelection missing{20, 5, 3, 0, 120.0f, 0, 0, 1, 0, {0, 0, 0}};
    restored.selections[24] = missing;
    restored.selections[25] = missing;
    restored.selections[25].category = 1; // "bass", which has one sub-category only
    plugin->setChunk(&restored, sizeof restored, false);
    editor->idle();
    const SlotSelection browseSlot = selection(0);

    for (int key : {0, 1}) {
        clickKey(key);
        EXPECT_EQ(editor->getSelectedSlot(), 24 + key);
        // Such a slot counts as filled: it names a sample, though it has none to show.
        EXPECT_EQ(view<KeyButton>(layout::kTagFirstKey + key)->getKeyState(), kKeyFilled);
        // Alt cannot show a sample that is not there, and leaves the browse bank as it is.
        clickKey(key, kLButton | kAlt);
        EXPECT_TRUE(sameKey(selection(0), browseSlot));
        // The finer engine is asked for, but there is no audio to convert.
        click(layout::kTagProcess, kLButton | kControl);
        EXPECT_EQ(selection(24 + key).stretchMode, 3);
    }
}

} // namespace kuvaro::test
