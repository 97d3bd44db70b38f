// SPDX-License-Identifier: GPL-2.0-or-later
// The frame and the editor base: ownership of views, detaching, resizing through the host, the cursor,
// modal and focus views, the views under a point, gestures with each event's mouse state, and the editor's
// idle, update, wheel and edit gestures.
#include "HostRecorder.h"
#include "ToolkitFixture.h"

#include "toolkit/AEffGUIEditor.h"
#include "toolkit/CBitmap.h"

#include <memory>
#include <thread>

namespace {

// A view that follows the pointer while a button is held, recording each event's pointer and buttons.
class FollowingView : public CView {
public:
    using CView::CView;
    std::vector<CPoint> seen;
    std::vector<int> buttons;
    int* destroyedFlag = nullptr;
    ~FollowingView() override {
        if (destroyedFlag) {
            ++*destroyedFlag;
        }
    }
    void mouse(CDrawContext*, CPoint& where) override {
        seen.push_back(where);
        MouseTracker::Steps steps;
        steps.moved = [this](MouseTracker&, CDrawContext* context) {
            CPoint now;
            context->getMouseLocation(now);
            seen.push_back(now);
            buttons.push_back(context->getMouseButtons());
        };
        getFrame()->track(this, kLButton, std::move(steps));
    }
};

class Frame : public HeadlessFrame {};

} // namespace

TEST_F(Frame, AGestureSeesEveryMoveWithItsButtonsAndModifiers) {
    auto* view = new FollowingView(CRect(0, 0, 100, 100));
    frame->addView(view);
    input.press({10, 10});
    input.move({20, 15});
    input.move({150, 120}); // the pointer may leave the view and the frame while held
    input.release({150, 120}, kShift);
    input.press({30, 30}, kLButton | kControl);
    run();
    ASSERT_GE(view->seen.size(), 4u);
    EXPECT_EQ(view->seen[0], CPoint(10, 10));
    EXPECT_NE(std::find(view->seen.begin(), view->seen.end(), CPoint(20, 15)), view->seen.end());
    EXPECT_NE(std::find(view->seen.begin(), view->seen.end(), CPoint(150, 120)), view->seen.end());
    // The second press started its own gesture (after the first ended), with Control held.
    EXPECT_EQ(std::count(view->seen.begin(), view->seen.end(), CPoint(30, 30)), 2);
    EXPECT_EQ(view->buttons.back(), kLButton | kControl);
    // The script ran dry while the second press was held: the button was let go.
    EXPECT_EQ(frame->getMouseButtons() & kMouseButtonBits, 0);
}

TEST_F(Frame, PressesCarryTheirScriptedTimesAndTheWheelReachesTheViewUnderThePointer) {
    struct TimedView : CView {
        using CView::CView;
        std::vector<std::uint32_t> pressTimes;
        float wheel = 0;
        void mouse(CDrawContext*, CPoint&) override { pressTimes.push_back(getFrame()->getTicks()); }
        bool onWheel(CDrawContext*, const CPoint&, float distance) override {
            wheel += distance;
            return true;
        }
    };
    auto* view = new TimedView(CRect(0, 0, 50, 50));
    frame->addView(view);
    input.doubleClick({10, 10}, kLButton, 1000);
    input.click({10, 10}, kLButton, 2000);
    input.wheel({10, 10}, 1.0f);
    input.wheel({10, 10}, 1.0f);
    input.wheel({100, 100}, 1.0f); // not over the view
    run();
    ASSERT_EQ(view->pressTimes.size(), 3u);
    EXPECT_EQ(view->pressTimes[0], 1000u);
    EXPECT_EQ(view->pressTimes[1], 1120u);
    EXPECT_LT(view->pressTimes[1] - view->pressTimes[0], frame->getDoubleClickTime());
    EXPECT_GT(view->pressTimes[2] - view->pressTimes[1], frame->getDoubleClickTime());
    EXPECT_FLOAT_EQ(view->wheel, 2.0f);
}

TEST_F(Frame, OwnsItsViewsAndDetachesWithoutDeleting) {
    int destroyed = 0;
    auto* kept = new FollowingView(CRect(0, 0, 10, 10));
    auto* owned = new FollowingView(CRect(0, 0, 10, 10));
    kept->destroyedFlag = &destroyed;
    owned->destroyedFlag = &destroyed;
    EXPECT_TRUE(frame->addView(kept));
    EXPECT_TRUE(frame->addView(owned));
    EXPECT_FALSE(frame->addView(kept)); // once only
    EXPECT_EQ(kept->getFrame(), frame);
    EXPECT_EQ(frame->getNbViews(), 2);

    EXPECT_TRUE(frame->removeView(kept, false));
    EXPECT_EQ(destroyed, 0);
    EXPECT_EQ(kept->getFrame(), nullptr);
    EXPECT_FALSE(frame->isChild(kept));
    EXPECT_FALSE(frame->removeView(kept, false));
    EXPECT_TRUE(frame->addView(kept)); // and back again

    delete frame; // deletes every attached view
    frame = nullptr;
    EXPECT_EQ(destroyed, 2);
    frame = new CFrame(CRect(0, 0, 10, 10), nullptr, nullptr);
}

TEST_F(Frame, ViewAtIsTheFirstAttachedAndClicksGoToTheTopmostEnabled) {
    auto* below = new FollowingView(CRect(0, 0, 50, 50));
    auto* above = new FollowingView(CRect(20, 20, 60, 60));
    frame->addView(below);
    frame->addView(above);
    EXPECT_EQ(frame->getViewAt({30, 30}), below);
    EXPECT_EQ(frame->getViewAt({55, 55}), above);
    EXPECT_EQ(frame->getViewAt({150, 10}), nullptr);
    input.click({30, 30});
    run();
    EXPECT_EQ(above->seen.size(), 2u);
    EXPECT_TRUE(below->seen.empty());
    above->setMouseEnabled(false); // clicks fall through to the view below
    input.click({30, 30});
    run();
    EXPECT_EQ(below->seen.size(), 2u);
    // An inactive view takes no click and lets none through; the wheel neither.
    above->setMouseEnabled(true);
    above->setActive(false);
    input.click({30, 30});
    input.click({55, 55});
    run();
    EXPECT_EQ(below->seen.size(), 2u);
    EXPECT_EQ(above->seen.size(), 2u);
    EXPECT_FALSE(frame->onWheelEvent({55, 55}, 1.0f));
    EXPECT_EQ(frame->getGesture(), nullptr);
}

TEST_F(Frame, AnInactiveViewIsDrawnAtHalfBrightness) {
    struct Plain : CView {
        using CView::CView;
        void draw(CDrawContext* context) override {
            context->setFillColor(CColor{200, 100, 50, 255});
            context->fillRect(size);
        }
    };
    auto* view = new Plain(CRect(10, 10, 40, 40));
    frame->addView(view);
    run();
    EXPECT_EQ(screenAt(20, 20), 0xFFC86432u);
    view->setActive(false);
    run();
    EXPECT_EQ(screenAt(20, 20), 0xFF643219u);
    EXPECT_EQ(screenAt(50, 50), 0xFF000000u); // beside it nothing changed
    view->setActive(true);
    run();
    EXPECT_EQ(screenAt(20, 20), 0xFFC86432u);
}

TEST_F(Frame, DrawsTheBackgroundAndViewsInOrderAndRedrawsDirtyViews) {
    auto* background = new CBitmap(200, 150);
    for (int y = 0; y < 150; ++y) {
        std::fill(background->getPixmap().row(y), background->getPixmap().row(y) + 200, 0xFF336699u);
    }
    frame->setBackground(background);
    background->forget();
    auto* film = new CBitmap(10, 10);
    for (int y = 0; y < 10; ++y) {
        std::fill(film->getPixmap().row(y), film->getPixmap().row(y) + 10, 0xFFFF00FFu);
    }
    film->getPixmap().row(5)[5] = 0xFF00FF00u;
    auto* view = new CView(CRect(100, 100, 110, 110));
    view->setBackground(film);
    view->setTransparency(true);
    film->forget();
    frame->addView(view);
    run();
    EXPECT_EQ(screenAt(0, 0), 0xFF336699u);
    EXPECT_EQ(screenAt(100, 100), 0xFF336699u); // transparent: the frame's background shows through
    EXPECT_EQ(screenAt(105, 105), 0xFF00FF00u);
    // Changing the picture under a dirty view shows on the next idle only.
    film->getPixmap().row(5)[5] = 0xFFFF0000u;
    frame->idle();
    EXPECT_EQ(screenAt(105, 105), 0xFF00FF00u);
    view->setDirty();
    frame->idle();
    EXPECT_EQ(screenAt(105, 105), 0xFFFF0000u);
    // Removing it leaves the background there.
    frame->removeView(view);
    frame->idle();
    EXPECT_EQ(screenAt(105, 105), 0xFF336699u);
}

TEST(FrameHost, SetSizeAsksTheHostToResizeAndTheCursorIsSet) {
    HostRecorder::reset();
    RecordedEditor editor;
    CFrame frame(CRect(0, 0, 535, 394), nullptr, &editor);
    EXPECT_TRUE(frame.setSize(535, 579));
    ASSERT_EQ(HostRecorder::count(HostCall::kSizeWindow), 1);
    const HostCall& call = HostRecorder::calls.back();
    EXPECT_EQ(call.index, 535);
    EXPECT_EQ(call.value, 579);
    CRect size;
    EXPECT_EQ(frame.getViewSize(size), CRect(0, 0, 535, 579));
    EXPECT_EQ(frame.getScreenPicture().height(), 579);
    frame.setCursor(kCursorWait);
    EXPECT_EQ(kuvaro::headlessBackendOf(&frame)->getCursor(), kCursorWait);
    frame.setCursor(kCursorDefault);
    EXPECT_EQ(kuvaro::headlessBackendOf(&frame)->getCursor(), kCursorDefault);
    EXPECT_FALSE(frame.setSize(0, 10));
    EXPECT_FALSE(frame.setSize(535, 1 << 30));
    EXPECT_EQ(frame.getScreenPicture().height(), 579);
}

namespace {

class CountingEditor : public RecordedEditor {
public:
    CountingEditor() { rect = CRect(0, 0, 535, 394); }
    bool open(void* ptr) override {
        AEffGUIEditor::open(ptr);
        frame = new CFrame(CRect(0, 0, 535, 394), nullptr, this);
        return true;
    }
    int updates = 0;

protected:
    void update() override { ++updates; }
};

} // namespace

TEST(Editor, IdleRunsAPostedUpdateOnceAndForwardsWheelAndEdits) {
    HostRecorder::reset();
    auto editorOwner = std::make_unique<CountingEditor>();
    CountingEditor* editor = editorOwner.get();
    EXPECT_EQ(editor->getRect(), CRect(0, 0, 535, 394));
    EXPECT_TRUE(editor->open(nullptr));
    ASSERT_NE(editor->getFrame(), nullptr);

    editor->idle();
    EXPECT_EQ(editor->updates, 0);
    std::thread poster([editor] { editor->postUpdate(); }); // a parameter change from another thread
    poster.join();
    editor->idle();
    editor->idle();
    EXPECT_EQ(editor->updates, 1);

    // Wheel at the pointer goes to the view there.
    struct WheelView : CView {
        using CView::CView;
        float total = 0;
        bool onWheel(CDrawContext*, const CPoint&, float distance) override {
            total += distance;
            return true;
        }
    };
    auto* wheel = new WheelView(CRect(0, 0, 535, 394));
    editor->getFrame()->addView(wheel);
    EXPECT_TRUE(editor->onWheel(-1.0f));
    EXPECT_TRUE(editor->onWheel(-1.0f));
    EXPECT_FLOAT_EQ(wheel->total, -2.0f);

    editor->beginEdit(7);
    editor->endEdit(7);
    EXPECT_EQ(HostRecorder::count(HostCall::kBeginEdit), 1);
    EXPECT_EQ(HostRecorder::count(HostCall::kEndEdit), 1);

    // wait() runs on the frame's clock; the headless clock moves without sleeping.
    const std::uint32_t before = editor->getTicks();
    editor->wait(150);
    EXPECT_EQ(editor->getTicks() - before, 150u);
    editor->close();
    EXPECT_EQ(editor->getFrame(), nullptr);
    editor->close(); // closing twice is harmless
}
