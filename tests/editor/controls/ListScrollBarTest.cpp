// SPDX-License-Identifier: GPL-2.0-or-later
// The content list's scroll bar: its value kept within the rows, the thumb's place and size, paging while
// the bar is held, dragging the thumb and the wheel, with the list following each change.
#include "PanelFixture.h"

#include "toolkit/ViewGroup.h"

#include <cmath>

namespace {

using panel::layout::kContentList;

const panel::NameFields kRowNames(40, "Row");

// The content list's bar is (157, 431, 171, 541): 110 high, so the thumb travels over 106 pixels.
constexpr CRect kBar{157, 431, 171, 541};
constexpr int kTravel = 106;

struct BarPanel {
    explicit BarPanel(int rows) : list(p.makeList(kContentList, rows, kItemSubCategory, kRowNames)) {}
    ListScrollBar* bar() const { return list->getScrollBar(); }
    panel::Panel p;
    BrowserList* list;
};

} // namespace

TEST(ListScrollBarValue, IsKeptWithinTheRowsAndTellsTheListOfEachChange) {
    // 10 rows with 6 shown: the first shown row is 0 .. 4.
    const struct {
        float set;
        float value;
        int firstVisible;
    } cases[] = {{2.0f, 2.0f, 2},  {2.75f, 2.75f, 2}, {9.0f, 4.0f, 4},
                 {-1.0f, 0.0f, 0}, {NAN, 0.0f, 0},    {INFINITY, 4.0f, 4}};
    BarPanel b(10);
    ASSERT_NE(b.bar(), nullptr);
    EXPECT_EQ(b.bar()->getTotal(), 10);
    EXPECT_EQ(b.bar()->getVisible(), 6);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.set);
        b.bar()->setValue(c.set);
        EXPECT_EQ(b.bar()->getValue(), c.value);
        EXPECT_EQ(b.list->getFirstVisible(), c.firstVisible);
    }
    // With no rows there is nothing to scroll and no thumb.
    b.list->clearItems();
    b.bar()->setValue(3.0f);
    EXPECT_EQ(b.bar()->getValue(), 0.0f);
    EXPECT_TRUE(b.bar()->thumbRect().isEmpty());
}

TEST(ListScrollBarPicture, TheThumbShowsTheVisibleRowsOfTheTotal) {
    const std::uint32_t fill = panel::layout::kListFillColour.pixel();
    const std::uint32_t thumb = panel::layout::kListThumbColour.pixel();
    {
        BarPanel b(10);
        b.bar()->setValue(4.0f);
        b.p.run();
        // top = 431 + 2 + 4 x 106 / 10, height = 6 x 106 / 10
        EXPECT_EQ(b.bar()->thumbRect(), CRect(159, 475, 169, 475 + 63));
        EXPECT_EQ(b.p.screenAt(164, 474), fill);
        EXPECT_EQ(b.p.screenAt(164, 475), thumb);
        EXPECT_EQ(b.p.screenAt(164, 537), thumb);
        EXPECT_EQ(b.p.screenAt(164, 538), fill);
        EXPECT_EQ(b.p.screenAt(158, 500), fill); // the margin beside the thumb
    }
    {
        BarPanel b(3); // fewer rows than shown: the thumb fills the travel
        b.p.run();
        EXPECT_EQ(b.bar()->thumbRect(), CRect(159, 433, 169, 433 + kTravel));
    }
    {
        BarPanel b(0);
        b.p.run();
        EXPECT_EQ(panel::countColour(b.p, kBar, fill), kBar.width() * kBar.height());
    }
}

TEST(ListScrollBarMouse, APressBesideTheThumbPagesAndRepeatsWhileHeld) {
    // 40 rows, 6 shown: the thumb starts at 433, 6 x 106 / 40 = 15 high.
    const struct {
        const char* what;
        float start;
        int pressY;
        std::vector<std::uint32_t>
            polls; // times of moves (each with an idle) while held, after the press at 1000
        float value;
    } cases[] = {
        {"one page down", 0.0f, 500, {}, 6.0f},
        {"not repeated before the delay", 0.0f, 500, {1100, 1299}, 6.0f},
        {"repeated after it", 0.0f, 500, {1100, 1300, 1360, 1419}, 18.0f},
        {"up, stopping at the top", 20.0f, 440, {1300, 1360, 1420, 1480}, 0.0f},
        {"down, stopping at the end", 30.0f, 530, {1300}, 34.0f},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        BarPanel b(40);
        b.bar()->setValue(c.start);
        const CPoint at(164, c.pressY);
        b.p.input.press(at, kLButton, 1000);
        for (std::uint32_t t : c.polls) {
            b.p.input.move(at, t);
        }
        b.p.input.release(at, 0, c.polls.empty() ? 1010 : c.polls.back() + 1);
        b.p.run();
        EXPECT_EQ(b.bar()->getValue(), c.value);
        EXPECT_EQ(b.list->getFirstVisible(), static_cast<int>(c.value));
    }
}

TEST(ListScrollBarMouse, DraggingTheThumbMovesByTheRowsItsTravelStandsFor) {
    BarPanel b(40);
    b.p.input.press({164, 440}, kLButton);
    b.p.input.move({164, 440 + 53}); // half the travel: 20 rows
    b.p.run();
    EXPECT_EQ(b.bar()->getValue(), 20.0f);
    EXPECT_EQ(b.list->getFirstVisible(), 20);
    // The thumb is now at 433 + 20 x 106 / 40 = 486.
    b.p.input.press({164, 490}, kLButton);
    b.p.input.move({164, 490 + 8}); // 8 x 40 / 106 = 3.02 rows: the list shows whole rows
    b.p.input.release({164, 490 + 8});
    b.p.run();
    EXPECT_NEAR(b.bar()->getValue(), 23.02f, 0.01f);
    EXPECT_EQ(b.list->getFirstVisible(), 23);
    b.p.input.press({164, 500}, kLButton);
    b.p.input.move({164, 100}); // far above the bar
    b.p.input.release({164, 100});
    b.p.run();
    EXPECT_EQ(b.bar()->getValue(), 0.0f);
    EXPECT_EQ(b.list->getFirstVisible(), 0);
    EXPECT_TRUE(b.p.events.calls.empty()); // the bar scrolls, it selects nothing
}

TEST(ListScrollBarMouse, TheWheelOverTheBarMovesOneRowPerStep) {
    BarPanel b(10);
    b.p.input.wheel({164, 480}, 1.0f); // away from the user at the top: stays
    b.p.input.wheel({164, 480}, -1.0f);
    b.p.input.wheel({164, 480}, -1.0f);
    b.p.run();
    EXPECT_EQ(b.bar()->getValue(), 2.0f);
    EXPECT_EQ(b.list->getFirstVisible(), 2);
}

TEST(ListScrollBarLife, TheBarComesAndGoesWithItsList) {
    panel::Panel p;
    auto* group = new ViewGroup;
    BrowserList* list = group->add(new BrowserList(
        panel::kContentRect, &p.events, panel::layout::kTagContentList, panel::layout::kLists[kContentList],
        panel::layout::kListFillColour, panel::layout::kListThumbColour, p.bitmaps));
    ListScrollBar* bar = list->getScrollBar();
    for (int round = 0; round < 2; ++round) {
        group->attach(p.frame);
        EXPECT_EQ(p.frame->getNbViews(), 2);
        EXPECT_EQ(p.frame->getView(1), bar); // right after its list
        EXPECT_EQ(p.frame->getViewAt({164, 480}), bar);
        group->detach();
        EXPECT_EQ(p.frame->getNbViews(), 0);
        EXPECT_FALSE(p.frame->isChild(bar));
    }
    // Attached when the frame goes first, the group is left with the list and the list with its bar.
    group->attach(p.frame);
    delete p.frame;
    p.frame = new CFrame(CRect(0, 0, 10, 10), nullptr, nullptr);
    EXPECT_EQ(list->getScrollBar(), bar);
    EXPECT_EQ(bar->getFrame(), nullptr);
    delete group;
}
