// SPDX-License-Identifier: GPL-2.0-or-later
// The kit's mouse loop: a press, every poll while the button is held (pointer, modifiers, idle work between
// polls), then the release.
#include "ToolkitFixture.h"

#include "toolkit/MouseTracker.h"

#include <vector>

namespace {

// Records every poll of the loop that a press starts.
struct TrackingView : CView {
    explicit TrackingView(const CRect& size, int held = kLButton) : CView(size), held(held) {}
    struct Poll {
        CPoint where;
        int buttons;
        bool moved;
    };
    // Only the first loop's polls are kept; later presses count.
    void mouse(CDrawContext* context, CPoint&) override {
        MouseTracker tracker(context, held);
        if (++loops > 1) {
            laterPress = tracker.pressPoint();
            return;
        }
        press = tracker.pressPoint();
        pressButtons = tracker.pressButtons();
        while (tracker.next()) {
            polls.push_back({tracker.where(), tracker.buttons(), tracker.moved()});
        }
        release = tracker.where();
        releaseButtons = tracker.buttons();
    }
    int held;
    CPoint press;
    int pressButtons = 0;
    std::vector<Poll> polls;
    CPoint release;
    int releaseButtons = -1;
    int loops = 0;
    CPoint laterPress;
};

class Tracking : public HeadlessFrame {};

} // namespace

TEST_F(Tracking, FollowsThePointerWithItsModifiersUntilTheRelease) {
    auto* view = new TrackingView(CRect(10, 10, 110, 110));
    frame->addView(view);
    input.press({20, 20}, kLButton);
    input.move({25, 22});
    input.move({25, 22});
    input.release({30, 40}, kShift);
    // A second press after the release starts a loop of its own.
    input.press({50, 50}, kLButton | kControl);
    input.release({50, 50});
    run();

    EXPECT_EQ(view->press, CPoint(20, 20));
    EXPECT_EQ(view->pressButtons, kLButton);
    ASSERT_EQ(view->polls.size(), 3u); // the press itself, then one poll per move
    EXPECT_EQ(view->polls[0].where, CPoint(20, 20));
    EXPECT_FALSE(view->polls[0].moved);
    EXPECT_EQ(view->polls[1].where, CPoint(25, 22));
    EXPECT_TRUE(view->polls[1].moved);
    EXPECT_FALSE(view->polls[2].moved);
    EXPECT_EQ(view->release, CPoint(30, 40));
    EXPECT_EQ(view->releaseButtons, kShift);
    EXPECT_EQ(view->loops, 2);
    EXPECT_EQ(view->laterPress, CPoint(50, 50));
}

TEST_F(Tracking, ModifiersChangeDuringTheLoopAndAnotherButtonDoesNotEndIt) {
    auto* view = new TrackingView(CRect(10, 10, 110, 110));
    frame->addView(view);
    input.press({20, 20}, kLButton);
    input.press({21, 20}, kLButton | kShift); // Shift goes down mid-drag (no new loop starts)
    input.release({22, 20});
    run();
    ASSERT_EQ(view->loops, 1);
    ASSERT_EQ(view->polls.size(), 2u);
    EXPECT_EQ(view->polls[1].buttons, kLButton | kShift);
    EXPECT_EQ(view->release, CPoint(22, 20));
}

TEST_F(Tracking, AScriptThatRunsDryEndsTheLoop) {
    auto* view = new TrackingView(CRect(10, 10, 110, 110), kRButton);
    frame->addView(view);
    input.press({20, 20}, kRButton);
    input.move({40, 40});
    run(); // no release: the exhausted script reads as released
    EXPECT_EQ(view->loops, 1);
    EXPECT_EQ(view->polls.size(), 2u);
}

TEST_F(Tracking, APressWithoutTheTrackedButtonPollsNothing) {
    auto* view = new TrackingView(CRect(10, 10, 110, 110), kLButton);
    frame->addView(view);
    input.click({20, 20}, kRButton);
    run();
    EXPECT_EQ(view->loops, 1);
    EXPECT_TRUE(view->polls.empty());
}
