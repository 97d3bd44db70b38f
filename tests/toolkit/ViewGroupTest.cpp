// SPDX-License-Identifier: GPL-2.0-or-later
// Panels of views that come and go together, and the bitmaps of a window: every view and bitmap is freed
// exactly once, whichever of frame and group goes first.
#include "toolkit/ViewGroup.h"
#include "toolkit/BitmapSet.h"
#include "toolkit/CBitmap.h"
#include "toolkit/CFrame.h"

#include <gtest/gtest.h>

namespace {

int alive = 0;

struct CountedView : CView {
    explicit CountedView(int x) : CView(CRect(x, 0, x + 10, 10)) { ++alive; }
    ~CountedView() override { --alive; }
};

CFrame* newFrame() {
    return new CFrame(CRect(0, 0, 100, 20), nullptr, nullptr);
}

} // namespace

TEST(ViewGroup, AttachesInOrderAndDetachesWithoutFreeing) {
    alive = 0;
    CFrame* frame = newFrame();
    {
        ViewGroup panel;
        CountedView* first = panel.add(new CountedView(0));
        CountedView* second = panel.add(new CountedView(20));
        panel.attach(frame);
        panel.attach(frame); // a second attach changes nothing
        ASSERT_EQ(frame->getNbViews(), 2);
        EXPECT_EQ(frame->getView(0), first);
        EXPECT_EQ(frame->getView(1), second);
        CountedView* late = panel.add(new CountedView(40)); // joins the attached panel at once
        EXPECT_EQ(frame->getView(2), late);

        panel.detach();
        EXPECT_EQ(frame->getNbViews(), 0);
        EXPECT_EQ(alive, 3);
        EXPECT_EQ(first->getFrame(), nullptr);
        panel.attach(frame);
        EXPECT_EQ(frame->getNbViews(), 3);
    }
    // The group went first: its views left the frame and were freed.
    EXPECT_EQ(frame->getNbViews(), 0);
    EXPECT_EQ(alive, 0);
    delete frame;
}

TEST(ViewGroup, AFrameDeletedFirstLeavesTheViewsToTheGroup) {
    alive = 0;
    ViewGroup panel;
    panel.add(new CountedView(0));
    CFrame* frame = newFrame();
    frame->addView(new CountedView(50)); // a view of the frame alone
    panel.attach(frame);
    delete frame;
    EXPECT_EQ(alive, 1);
    panel.clear();
    EXPECT_EQ(alive, 0);
    EXPECT_TRUE(panel.views().empty());
}

TEST(BitmapSet, LoadsTheIdsInOrderAndAViewKeepsItsBitmapAfterRelease) {
    BitmapSet bitmaps;
    bitmaps.load(128, 21, kMagentaCColor);
    ASSERT_TRUE(bitmaps.isLoaded());
    EXPECT_EQ(bitmaps[127], nullptr);
    EXPECT_EQ(bitmaps[149], nullptr);
    ASSERT_NE(bitmaps[132], nullptr);
    EXPECT_EQ(bitmaps[132]->getResourceId(), 132);
    EXPECT_EQ(bitmaps[132]->getWidth(), 535);
    EXPECT_EQ(bitmaps[148]->getTransparentColor(), kMagentaCColor);

    auto* view = new CView(CRect(0, 0, 10, 10));
    view->setBackground(bitmaps[133]);
    CBitmap* kept = bitmaps[133];
    bitmaps.release();
    EXPECT_EQ(bitmaps[133], nullptr);
    EXPECT_EQ(kept->getNbReference(), 1); // the view's reference; freed with the view
    view->forget();
}
