// SPDX-License-Identifier: GPL-2.0-or-later
// The browser in the lower panel: choosing categories and sub-categories (list and menu), the sample list
// (choose, preview while held, double-click to the first empty user slot, lit rows), the back switch, drops
// on the keyboard, the new switch, and Alt on a key showing its sample in the browser.
#include "editor/EditorFixture.h"

#include "editor/controls/BrowserList.h"
#include "editor/controls/KeyButton.h"
#include "editor/controls/MenuField.h"
#include "toolkit/MenuPopup.h"

namespace kuvaro::test {

class EditorBrowser : public EditorTest {
protected:
    void SetUp() override {
        EditorTest::SetUp();
        open();
        click(layout::kTagExpandBar);
        click(layout::kTagFollow); // off, so that the selection stays what the browser made it
    }
    BrowserList* contents() const { return view<BrowserList>(layout::kTagContentList); }
    BrowserList* samples() const { return view<BrowserList>(layout::kTagSampleList); }
    void doubleClickCell(int listTag, int index) {
        input().doubleClick(cellPoint(listTag, index));
        run();
    }
    void clickCell(int listTag, int index) {
        input().click(cellPoint(listTag, index));
        run();
    }
    std::vector<std::string> names(const BrowserList* list) const {
        std::vector<std::string> found;
        for (int i = 0; i < list->getItemCount(); ++i) {
            found.emplace_back(list->getItem(i)->name);
        }
        return found;
    }
    // Categories sort by name ignoring case: "bass", "Drums", "Empty".
    void browseDrums(int subCategory) {
        doubleClickCell(layout::kTagContentList, 1);
        doubleClickCell(layout::kTagContentList, subCategory);
    }
    int keyState(int key) const { return view<KeyButton>(layout::kTagFirstKey + key)->getKeyState(); }
};

TEST_F(EditorBrowser, DoubleClicksGoFromCategoriesToSubCategoriesToTheBrowseBank) {
    EXPECT_EQ(names(contents()), (std::vector<std::string>{"bass", "Drums", "Empty"}));
    // Ready to edit: the browse bank's sub-category, slot 0 selected and its row chosen.
    EXPECT_EQ(names(samples()), (std::vector<std::string>{"Lines 0", "Lines 1"}));
    EXPECT_EQ(editor->getSelectedSlot(), 0);
    EXPECT_EQ(samples()->getSelected(), 0);
    EXPECT_STREQ(editor->getCategoryText(), "bass / Lines");

    clickKey(3); // a selected slot, which the sub-category's double-click keeps
    doubleClickCell(layout::kTagContentList, 1);
    EXPECT_EQ(names(contents()), (std::vector<std::string>{"Breaks", "Fills"}));
    EXPECT_EQ(contents()->getSelected(), -1); // no sub-category chosen yet
    EXPECT_EQ(selection(0).category, 1);      // the browse bank still holds "bass / Lines" (category 1)
    doubleClickCell(layout::kTagContentList, 1);
    EXPECT_EQ(editor->getSelectedSlot(), 27);
    EXPECT_EQ(samples()->getSelected(), -1); // a user-bank slot has no row here
    EXPECT_EQ(names(samples()), (std::vector<std::string>{"Fills 0", "Fills 1", "Fills 2"}));
    EXPECT_STREQ(editor->getCategoryText(), "Drums / Fills");
    for (int slot = 0; slot < 3; ++slot) {
        EXPECT_EQ(selection(slot).category, 0) << slot; // "Drums" is category 0 of the file
        EXPECT_EQ(selection(slot).subCategory, 1) << slot;
        EXPECT_EQ(selection(slot).sample, slot) << slot;
    }
    EXPECT_EQ(selection(3).category, -1);

    // The back switch returns to the categories, the choice made there kept.
    click(layout::kTagBack);
    EXPECT_EQ(names(contents()), (std::vector<std::string>{"bass", "Drums", "Empty"}));
    EXPECT_EQ(contents()->getSelected(), 1);
    EXPECT_EQ(view(layout::kTagBack)->getValue(), 0.0f);

    // A category without sub-categories shows an empty list.
    doubleClickCell(layout::kTagContentList, 2);
    EXPECT_EQ(contents()->getItemCount(), 0);
}

TEST_F(EditorBrowser, ChoosingASampleRowSelectsItsSlotAndItsIconPlaysItWhileHeld) {
    browseDrums(0);
    clickKey(2, kLButton | kControl); // a mark, which choosing a row drops
    clickCell(layout::kTagSampleList, 4);
    EXPECT_EQ(editor->getSelectedSlot(), 4);
    EXPECT_EQ(keyState(2), kKeyEmpty);
    EXPECT_EQ(plugin->instrument().engine().lastPlayedNote(), 40);

    queuedNotes();
    // The icon of row 1 (second column): press, hold through a few moves, let go.
    const CPoint icon(samples()->getViewSize().left + samples()->getColumnWidth() + 3,
                      samples()->getViewSize().top + samples()->getRowHeight() / 2);
    std::vector<std::vector<Note>> whileHeld;
    input().setObserver([&] { whileHeld.push_back(queuedNotes()); });
    input().press(icon);
    input().move(icon);
    input().move(icon);
    input().release(icon);
    run();
    input().setObserver({});
    std::vector<Note> all;
    for (const auto& notes : whileHeld) {
        all.insert(all.end(), notes.begin(), notes.end());
    }
    const auto rest = queuedNotes();
    all.insert(all.end(), rest.begin(), rest.end());
    EXPECT_EQ(all, (std::vector<Note>{{37, 1.0f}, {37, 0.0f}}));
    // The note-off came only with the release: the events while held saw the note-on alone.
    ASSERT_GE(whileHeld.size(), 3u);
    EXPECT_EQ(whileHeld[1], (std::vector<Note>{}));
}

TEST_F(EditorBrowser, DoubleClickedSamplesFillTheFirstEmptyUserSlotsWithTheirParameters) {
    browseDrums(0);
    plugin->setParameter(parameterIndex(2, Volum), 0.3f);
    doubleClickCell(layout::kTagSampleList, 2);
    EXPECT_EQ(selection(24).sample, 2);
    EXPECT_FLOAT_EQ(param(24, Volum), 0.3f);
    EXPECT_EQ(keyState(0), kKeyFilled);
    doubleClickCell(layout::kTagSampleList, 0);
    doubleClickCell(layout::kTagSampleList, 4);
    EXPECT_EQ(selection(25).sample, 0);
    EXPECT_EQ(selection(26).sample, 4);
    EXPECT_EQ(keyState(2), kKeyFilled);

    // With every user slot full nothing more happens.
    for (int k = 27; k < 48; ++k) {
        doubleClickCell(layout::kTagSampleList, 1);
    }
    const Program before = plugin->instrument().program();
    doubleClickCell(layout::kTagSampleList, 3);
    EXPECT_EQ(std::memcmp(&before, &plugin->instrument().program(), sizeof before), 0);
}

TEST_F(EditorBrowser, TheCategoryMenuOffersEverySubCategoryInTwoLevels) {
    auto* menu = view<MenuField>(layout::kTagCategoryMenu);
    ASSERT_NE(menu, nullptr);
    ASSERT_EQ(menu->getNbEntries(), 3);
    EXPECT_STREQ(menu->getEntryText(0), "bass");
    EXPECT_STREQ(menu->getEntryText(1), "Drums");
    EXPECT_EQ(menu->getSubMenu(2)->getNbEntries(), 0); // "Empty": listed, with an empty sub-menu
    EXPECT_EQ(menu->getSubMenu(1)->getTag(), layout::kTagCategoryMenu + 0);

    // Drums, then Fills, from the pop-ups.
    bool chosen = false;
    input().setObserver([&] {
        const auto& popups = input().getPopups();
        if (popups.size() == 2 && !chosen) {
            const auto& sub = popups.rbegin()->second;
            const CPoint at(sub.position.x + 20,
                            sub.position.y + kMenuBorder + kMenuRowHeight + kMenuRowHeight / 2);
            input().move(at);
            input().click(at);
            chosen = true;
        }
    });
    const CRect r = menu->getViewSize();
    const CPoint drums(r.left + 20, r.bottom + kMenuBorder + kMenuRowHeight + kMenuRowHeight / 2);
    input().click(centre(menu));
    input().move(drums);
    input().move({drums.x + 1, drums.y});
    run();
    input().setObserver({});
    ASSERT_TRUE(chosen);
    EXPECT_STREQ(editor->getCategoryText(), "Drums / Fills");
    EXPECT_EQ(names(contents()), (std::vector<std::string>{"Breaks", "Fills"}));
    EXPECT_EQ(contents()->getSelected(), 1);
    EXPECT_EQ(names(samples()), (std::vector<std::string>{"Fills 0", "Fills 1", "Fills 2"}));
    EXPECT_EQ(selection(2).subCategory, 1);
}

TEST_F(EditorBrowser, DropsOnTheKeyboardFillTheUserBank) {
    browseDrums(0); // the content list shows Drums' sub-categories, the sample list "Breaks"
    // A sub-category dropped anywhere on the keyboard fills the user bank from slot 24.
    input().press(cellPoint(layout::kTagContentList, 1));
    input().move({250, 420});
    input().move(keyPoint(12));
    input().release(keyPoint(12));
    run();
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(selection(24 + i).subCategory, 1) << i;
        EXPECT_EQ(selection(24 + i).sample, i) << i;
        EXPECT_EQ(keyState(i), kKeyFilled);
    }
    EXPECT_EQ(selection(27).category, -1);

    // A sample dropped on a key lands on that key's slot, with the browse slot's parameters.
    plugin->setParameter(parameterIndex(3, Attac), 0.4f);
    input().press(cellPoint(layout::kTagSampleList, 3));
    input().move({300, 420});
    input().move(keyPoint(9));
    input().release(keyPoint(9));
    run();
    EXPECT_EQ(selection(33).subCategory, 0);
    EXPECT_EQ(selection(33).sample, 3);
    EXPECT_FLOAT_EQ(param(33, Attac), 0.4f);
    EXPECT_EQ(keyState(9), kKeyFilled);
}

TEST_F(EditorBrowser, TheNewSwitchEmptiesTheUserBankAndTheDisplay) {
    browseDrums(0);
    doubleClickCell(layout::kTagSampleList, 0);
    doubleClickCell(layout::kTagSampleList, 1);
    clickKey(1);
    ASSERT_EQ(editor->getSelectedSlot(), 25);
    click(layout::kTagNew);
    for (int slot = 24; slot < 48; ++slot) {
        EXPECT_EQ(selection(slot).category, -1) << slot;
        EXPECT_EQ(keyState(slot - 24), kKeyEmpty) << slot;
    }
    EXPECT_EQ(selection(0).sample, 0); // the browse bank stays
    EXPECT_EQ(editor->getSelectedSlot(), -1);
    EXPECT_EQ(view(layout::kTagNew)->getValue(), 0.0f);
}

TEST_F(EditorBrowser, AltOnAKeyShowsItsSampleInTheBrowser) {
    browseDrums(1); // Fills
    doubleClickCell(layout::kTagSampleList, 2);
    browseDrums(0); // Breaks: the browse bank moves on
    click(layout::kTagBack);
    doubleClickCell(layout::kTagContentList, 0); // bass
    doubleClickCell(layout::kTagContentList, 0); // Lines
    ASSERT_STREQ(editor->getCategoryText(), "bass / Lines");

    clickKey(0, kLButton | kAlt);
    EXPECT_STREQ(editor->getCategoryText(), "Drums / Fills");
    EXPECT_EQ(names(contents()), (std::vector<std::string>{"Breaks", "Fills"}));
    EXPECT_EQ(contents()->getSelected(), 1);
    EXPECT_EQ(names(samples()), (std::vector<std::string>{"Fills 0", "Fills 1", "Fills 2"}));
    EXPECT_EQ(samples()->getSelected(), 2);
    EXPECT_EQ(selection(2).subCategory, 1); // the browse bank holds the key's sub-category again
    EXPECT_EQ(editor->getSelectedSlot(), 24);
}

TEST_F(EditorBrowser, HeldBrowseNotesLightTheirRows) {
    browseDrums(0);
    auto note = [&](int status, int number) {
        hostMidi(status, number, 100);
        render(1);
        editor->idle();
    };
    note(0x90, 38);
    EXPECT_EQ(samples()->getItem(2)->kind, kItemSamplePlaying);
    EXPECT_EQ(samples()->getItem(1)->kind, kItemSample);
    note(0x80, 38);
    EXPECT_EQ(samples()->getItem(2)->kind, kItemSample);
}

} // namespace kuvaro::test
