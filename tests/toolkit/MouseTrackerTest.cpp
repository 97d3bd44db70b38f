// SPDX-License-Identifier: GPL-2.0-or-later
// Gestures: a press starts one, every later move and change of buttons or modifiers is a step of it, the
// release ends it; its idle step runs with every frame idle; a press and release in one batch are still a
// click; a gesture cut short (its view removed, the frame deleted) gets a cancelled last step.
#include "ToolkitFixture.h"

#include "toolkit/MouseTracker.h"

#include <vector>

namespace {

// Records every step of the gesture its press starts.
struct TrackingView : CView {
    explicit TrackingView(const CRect& size, int held = kLButton) : CView(size), held(held) {}
    struct Step {
        CPoint where;
        int buttons;
        bool moved;
    };
    // Only the first gesture's steps are kept; later presses count.
    void mouse(CDrawContext* context, CPoint& where) override {
        if (++gestures > 1) {
            laterPress = where;
            laterButtons = context->getMouseButtons();
        }
        MouseTracker::Steps gesture;
        gesture.moved = [this](MouseTracker& tracker, CDrawContext*) {
            if (gestures == 1) {
                press = tracker.pressPoint();
                pressButtons = tracker.pressButtons();
                steps.push_back({tracker.where(), tracker.buttons(), tracker.moved()});
            }
        };
        gesture.idle = [this](MouseTracker&, CDrawContext*) { ++idles; };
        gesture.released = [this](MouseTracker& tracker, CDrawContext*) {
            ++releases;
            if (gestures == 1) {
                release = tracker.where();
                releaseButtons = tracker.buttons();
                cancelled = tracker.cancelled();
            }
        };
        getFrame()->track(this, held, std::move(gesture));
    }
    int held;
    CPoint press;
    int pressButtons = 0;
    std::vector<Step> steps;
    CPoint release;
    int releaseButtons = -1;
    bool cancelled = false;
    int gestures = 0;
    int releases = 0;
    int idles = 0;
    CPoint laterPress;
    int laterButtons = 0;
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
    // A second press after the release starts a gesture of its own.
    input.press({50, 50}, kLButton | kControl);
    input.release({50, 50});
    run();

    EXPECT_EQ(view->press, CPoint(20, 20));
    EXPECT_EQ(view->pressButtons, kLButton);
    ASSERT_EQ(view->steps.size(), 3u); // the press itself, then one step per move
    EXPECT_EQ(view->steps[0].where, CPoint(20, 20));
    EXPECT_FALSE(view->steps[0].moved);
    EXPECT_EQ(view->steps[1].where, CPoint(25, 22));
    EXPECT_TRUE(view->steps[1].moved);
    EXPECT_FALSE(view->steps[2].moved);
    EXPECT_EQ(view->release, CPoint(30, 40));
    EXPECT_EQ(view->releaseButtons, kShift);
    EXPECT_FALSE(view->cancelled);
    EXPECT_EQ(view->gestures, 2);
    EXPECT_EQ(view->releases, 2);
    EXPECT_EQ(view->laterPress, CPoint(50, 50));
    EXPECT_EQ(view->laterButtons, kLButton | kControl);
    EXPECT_EQ(frame->getGesture(), nullptr);
}

TEST_F(Tracking, ModifiersChangeDuringTheGestureAndAnotherButtonDoesNotEndIt) {
    auto* view = new TrackingView(CRect(10, 10, 110, 110));
    frame->addView(view);
    input.press({20, 20}, kLButton);
    input.press({21, 20}, kLButton | kShift); // Shift goes down mid-drag (no new gesture starts)
    input.press({21, 20}, kLButton | kRButton | kShift);
    input.release({22, 20}, kRButton); // the left button goes, the right one stays: not tracked, so it ends
    run();
    ASSERT_EQ(view->gestures, 1);
    ASSERT_EQ(view->steps.size(), 3u);
    EXPECT_EQ(view->steps[1].buttons, kLButton | kShift);
    EXPECT_EQ(view->steps[2].buttons, kLButton | kRButton | kShift);
    EXPECT_EQ(view->release, CPoint(22, 20));
}

TEST_F(Tracking, AScriptThatRunsDryReleasesAndAPressWithoutTheTrackedButtonEndsAtOnce) {
    auto* right = new TrackingView(CRect(10, 10, 110, 110), kRButton);
    frame->addView(right);
    input.press({20, 20}, kRButton);
    input.move({40, 40});
    run(); // no release: the exhausted script lets the button go
    EXPECT_EQ(right->gestures, 1);
    EXPECT_EQ(right->steps.size(), 2u);
    EXPECT_EQ(right->releases, 1);

    auto* left = new TrackingView(CRect(120, 10, 190, 110), kLButton);
    frame->addView(left);
    input.click({130, 20}, kRButton);
    run();
    EXPECT_EQ(left->gestures, 1);
    EXPECT_TRUE(left->steps.empty());
    EXPECT_EQ(left->releases, 1);
}

TEST_F(Tracking, APressAndReleaseInOneBatchAreAClickAndTheIdleStepRunsWhileHeld) {
    auto* view = new TrackingView(CRect(10, 10, 110, 110));
    frame->addView(view);
    // What a backend does with a quick click whose press and release it reads together.
    frame->onPress({20, 20}, kLButton);
    frame->onRelease({20, 20}, 0);
    EXPECT_EQ(view->gestures, 1);
    EXPECT_EQ(view->steps.size(), 1u);
    EXPECT_EQ(view->releases, 1);

    frame->onPress({30, 30}, kLButton);
    for (int i = 0; i < 3; ++i) {
        frame->idle();
    }
    EXPECT_EQ(view->idles, 3);
    frame->onRelease({30, 30}, 0);
    frame->idle();
    EXPECT_EQ(view->idles, 3);
}

TEST_F(Tracking, AGestureCutShortGetsACancelledLastStep) {
    struct Case {
        const char* name;
        bool deleteFrame; // else the view is removed from the frame
    };
    for (const Case c : {Case{"view removed", false}, Case{"frame deleted", true}}) {
        SCOPED_TRACE(c.name);
        auto* own = new CFrame(CRect(0, 0, 200, 150), nullptr, nullptr);
        auto* view = new TrackingView(CRect(10, 10, 110, 110));
        view->remember(); // the test looks at it after the frame let it go
        own->addView(view);
        own->onPress({20, 20}, kLButton);
        ASSERT_NE(own->getGesture(), nullptr);
        if (c.deleteFrame) {
            delete own;
            own = nullptr;
        } else {
            own->removeView(view, true);
            EXPECT_EQ(own->getGesture(), nullptr);
            // Later events of the gone gesture go nowhere.
            own->onMove({40, 40}, kLButton);
            own->onRelease({40, 40}, 0);
        }
        EXPECT_EQ(view->releases, 1);
        EXPECT_TRUE(view->cancelled);
        EXPECT_EQ(view->releaseButtons & kMouseButtonBits, 0);
        EXPECT_EQ(view->steps.size(), 1u);
        view->forget();
        delete own;
    }
}

TEST_F(Tracking, AGestureThatRemovesItsOwnViewEndsSafely) {
    // A step that takes its own view out of the frame (as a panel collapsing would): no further step runs.
    struct SelfRemoving : TrackingView {
        using TrackingView::TrackingView;
        void mouse(CDrawContext*, CPoint&) override {
            MouseTracker::Steps gesture;
            gesture.moved = [this](MouseTracker& tracker, CDrawContext*) {
                if (tracker.moved()) {
                    ++moves;
                    getFrame()->removeView(this, true);
                }
            };
            gesture.released = [this](MouseTracker&, CDrawContext*) { ++releases; };
            getFrame()->track(this, kLButton, std::move(gesture));
        }
        int moves = 0;
    };
    auto* view = new SelfRemoving(CRect(10, 10, 110, 110));
    view->remember();
    frame->addView(view);
    input.press({20, 20});
    input.move({30, 30});
    input.move({40, 40});
    input.release({40, 40});
    run();
    EXPECT_EQ(view->moves, 1);
    EXPECT_EQ(view->releases, 0);
    EXPECT_EQ(frame->getGesture(), nullptr);
    view->forget();
}
