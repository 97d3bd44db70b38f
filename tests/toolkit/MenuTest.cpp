// SPDX-License-Identifier: GPL-2.0-or-later
// The option menu and its pop-up through the headless backend: the chosen index becomes the value (a
// separator is not choosable but counts as an index), sub-menus report with themselves as the control,
// the pop-up may reach beyond the frame, Escape and a click outside cancel.
#include "ToolkitFixture.h"

#include "toolkit/COptionMenu.h"
#include "toolkit/MenuPopup.h"

#include <cmath>

using kuvaro::kMenuBorder;
using kuvaro::kMenuRowHeight;
using kuvaro::kMenuSeparatorHeight;

namespace {

class Menu : public HeadlessFrame {
protected:
    Menu() {
        menu = new COptionMenu(CRect(20, 20, 100, 37), &listener, 13, nullptr, nullptr, kCheckStyle);
        for (const char* entry : {"off", "-", "1 bar", "1/2", "1/4"}) {
            menu->addEntry(entry);
        }
        frame->addView(menu);
        run();
    }
    // The middle of row `index` of a pop-up whose top is at `top`, for `menu`'s entries.
    static int rowMiddle(const COptionMenu& m, int top, int index) {
        int y = top + kMenuBorder;
        for (int i = 0; i < index; ++i) {
            y += m.isSeparator(i) ? kMenuSeparatorHeight : kMenuRowHeight;
        }
        return y + (m.isSeparator(index) ? kMenuSeparatorHeight : kMenuRowHeight) / 2;
    }

    COptionMenu* menu;
};

} // namespace

TEST_F(Menu, ChoosingAnEntryMakesItsIndexTheValue) {
    std::size_t popupsWhileOpen = 0;
    input.setObserver([&] { popupsWhileOpen = std::max(popupsWhileOpen, input.getPopups().size()); });
    input.click({50, 28});                     // opens the pop-up below the field
    input.move({50, rowMiddle(*menu, 37, 3)}); // "1/2"
    input.click({50, rowMiddle(*menu, 37, 3)});
    run();
    EXPECT_EQ(popupsWhileOpen, 1u);
    EXPECT_TRUE(input.getPopups().empty()); // closed after the choice
    EXPECT_EQ(menu->getCurrent(), 3);
    EXPECT_FLOAT_EQ(menu->getValue(), 3.0f);
    ASSERT_EQ(listener.calls.size(), 1u);
    EXPECT_EQ(listener.calls[0].control, menu);
    EXPECT_EQ(listener.calls[0].tag, 13);
    EXPECT_FLOAT_EQ(listener.calls[0].value, 3.0f);
    EXPECT_TRUE(menu->isCheckEntry(3)); // check style: the current entry is checked
    EXPECT_FALSE(menu->isCheckEntry(2));
    int index = -1;
    EXPECT_EQ(menu->getLastItemMenu(index), menu);
    EXPECT_EQ(index, 3);
}

TEST_F(Menu, TheSeparatorIsNotChoosableAndPressAndDragChooses) {
    // A click on the separator keeps the pop-up open, however long the user waits; Escape closes it.
    input.click({50, 28});
    input.click({50, rowMiddle(*menu, 37, 1)});
    run();
    EXPECT_TRUE(menu->isSeparator(1));
    EXPECT_EQ(input.getPopups().size(), 1u);
    EXPECT_TRUE(menu->isOpen());
    input.keyVirtual(VKEY_ESCAPE);
    run();
    EXPECT_TRUE(input.getPopups().empty());
    EXPECT_FALSE(menu->isOpen());
    EXPECT_TRUE(listener.calls.empty());
    EXPECT_EQ(menu->getCurrent(), 0);

    // Press on the field, drag to "1/4" and let go there.
    input.press({50, 28});
    input.move({60, rowMiddle(*menu, 37, 4)});
    input.release({60, rowMiddle(*menu, 37, 4)});
    run();
    EXPECT_EQ(menu->getCurrent(), 4);
    EXPECT_EQ(listener.calls.size(), 1u);
}

TEST_F(Menu, EscapeAndAClickOutsideCancel) {
    input.click({50, 28});
    input.keyVirtual(VKEY_ESCAPE);
    run();
    EXPECT_TRUE(input.getPopups().empty());
    input.click({50, 28});
    input.click({190, 10});
    run();
    EXPECT_TRUE(listener.calls.empty());
    EXPECT_EQ(menu->getCurrent(), 0);
}

TEST_F(Menu, SubMenuReportsItsOwnTagAndIndex) {
    auto* categories =
        new COptionMenu(CRect(110, 20, 190, 37), &listener, 430, nullptr, nullptr, kCheckStyle);
    auto* drums = new COptionMenu(CRect(110, 20, 190, 37), nullptr, 431, nullptr, nullptr, 0);
    for (const char* entry : {"Kicks", "Snares", "Loops"}) {
        drums->addEntry(entry);
    }
    auto* empty = new COptionMenu(CRect(110, 20, 190, 37), nullptr, 432);
    categories->addEntry(drums, "Drums");
    categories->addEntry("-");
    categories->addEntry(empty, "Empty");
    drums->forget(); // the menu holds its own reference now
    empty->forget();
    EXPECT_EQ(drums->getNbReference(), 1);
    frame->addView(categories);
    run();

    bool clicked = false;
    input.setObserver([&] {
        const auto& popups = input.getPopups();
        if (popups.size() == 2 && !clicked) {
            // The sub-menu is open beside its entry: click its second entry.
            const auto& sub = popups.at(2);
            const int x = sub.position.x + 20;
            const int y = rowMiddle(*drums, sub.position.y, 1);
            input.move({x, y});
            input.click({x, y});
            clicked = true;
        }
    });
    input.click({150, 28});
    input.move({150, rowMiddle(*categories, 37, 0)}); // hover "Drums"
    input.move({151, rowMiddle(*categories, 37, 0)}); // the sub-menu is open by now
    run();
    EXPECT_TRUE(clicked);
    ASSERT_EQ(listener.calls.size(), 1u);
    EXPECT_EQ(listener.calls[0].control, drums);
    EXPECT_EQ(listener.calls[0].tag, 431);
    EXPECT_FLOAT_EQ(listener.calls[0].value, 1.0f);
    EXPECT_EQ(categories->getCurrent(), 0); // the top menu's own value does not change
    EXPECT_EQ(categories->getNbEntries(), 3);
    EXPECT_TRUE(categories->isSeparator(1));
    EXPECT_EQ(categories->getSubMenu(2)->getNbEntries(), 0);
}

TEST_F(Menu, PopupMayReachBeyondTheFrame) {
    auto* low = new COptionMenu(CRect(20, 130, 100, 147), &listener, 14);
    for (const char* entry : {"1+2", "3+4", "5+6", "7+8", "9+10"}) {
        low->addEntry(entry);
    }
    frame->addView(low);
    run();
    const int y = rowMiddle(*low, 147, 4);
    ASSERT_GT(y, 150); // below the frame's bottom edge
    int popupBottom = 0;
    input.setObserver([&] {
        for (const auto& [id, popup] : input.getPopups()) {
            popupBottom = std::max(popupBottom, popup.position.y + popup.picture.height());
        }
    });
    input.click({50, 138});
    input.move({50, y});
    input.click({50, y});
    run();
    EXPECT_GT(popupBottom, 150);
    EXPECT_EQ(low->getCurrent(), 4);
    // The field shows the chosen entry's text.
    EXPECT_STREQ(low->getEntryText(low->getCurrent()), "9+10");
}

TEST_F(Menu, EntriesCanBeInsertedRemovedAndRead) {
    EXPECT_TRUE(menu->addEntry("first", 0));
    EXPECT_FALSE(menu->addEntry("beyond", 99));
    char text[256];
    ASSERT_TRUE(menu->getEntry(0, text));
    EXPECT_STREQ(text, "first");
    EXPECT_FALSE(menu->getEntry(-1, text));
    EXPECT_TRUE(menu->removeEntry(0));
    EXPECT_FALSE(menu->removeEntry(17));
    EXPECT_EQ(menu->getNbEntries(), 5);
    EXPECT_FALSE(menu->setCurrent(5));
    EXPECT_TRUE(menu->removeAllEntry());
    EXPECT_EQ(menu->getNbEntries(), 0);
    EXPECT_EQ(menu->getEntryText(0), nullptr);
}

TEST_F(Menu, AValueThatNamesNoEntryShowsNoneAndChecksNone) {
    for (const float value : {NAN, INFINITY, -INFINITY, 5.0f, 1e30f, -1.0f}) {
        menu->setValue(value);
        EXPECT_EQ(menu->getCurrent(), -1) << value;
        EXPECT_FALSE(menu->isCheckEntry(0)) << value;
        frame->idle(); // draws an empty field
    }
    menu->setValue(4.5f);
    EXPECT_EQ(menu->getCurrent(), 4);
}

TEST_F(Menu, AZeroLengthClickOnAnEntryChoosesItEvenWithinOneBatch) {
    // A touchpad tap: press and release read together, no move between them.
    frame->onPress({50, 28}, kLButton);
    frame->onRelease({50, 28}, 0);
    ASSERT_TRUE(menu->isOpen());
    const CPoint entry(50, rowMiddle(*menu, 37, 2)); // "1 bar"
    frame->onPress(entry, kLButton);
    frame->onRelease(entry, 0);
    EXPECT_FALSE(menu->isOpen());
    EXPECT_TRUE(input.getPopups().empty());
    EXPECT_EQ(menu->getCurrent(), 2);
    ASSERT_EQ(listener.calls.size(), 1u);
    EXPECT_FLOAT_EQ(listener.calls[0].value, 2.0f);
}

TEST_F(Menu, AMenuOpenWhenItsViewGoesOrTheFrameIsDeletedClosesUnchosen) {
    for (const bool deleteFrame : {false, true}) {
        SCOPED_TRACE(deleteFrame ? "frame deleted" : "view removed");
        auto* own = new CFrame(CRect(0, 0, 200, 150), nullptr, nullptr);
        auto& ownInput = *kuvaro::headlessBackendOf(own);
        auto* field = new COptionMenu(CRect(20, 20, 100, 37), &listener, 13);
        field->addEntry("one");
        field->addEntry("two");
        own->addView(field);
        own->onPress({50, 28}, kLButton);
        own->onRelease({50, 28}, 0);
        ASSERT_EQ(ownInput.getPopups().size(), 1u);
        if (deleteFrame) {
            delete own;
            own = nullptr;
        } else {
            field->remember();
            own->removeView(field, true);
            EXPECT_TRUE(ownInput.getPopups().empty());
            EXPECT_FALSE(field->isOpen());
            field->forget();
            // A click where the entry was reaches nothing.
            own->onPress({50, rowMiddle(*menu, 37, 1)}, kLButton);
            own->onRelease({50, rowMiddle(*menu, 37, 1)}, 0);
        }
        EXPECT_TRUE(listener.calls.empty());
        delete own;
    }
}
