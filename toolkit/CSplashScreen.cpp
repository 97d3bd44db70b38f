// SPDX-License-Identifier: GPL-2.0-or-later
#include "toolkit/CSplashScreen.h"

#include "toolkit/CBitmap.h"
#include "toolkit/CDrawContext.h"
#include "toolkit/CFrame.h"

// Toggles a bitmap overlay on a click by swapping the control's own size and mouse area for the
// display rectangle while it is shown; keepSize holds the click area to go back to.
CSplashScreen::CSplashScreen(const CRect& size, CControlListener* listener, int tag, CBitmap* background,
                             const CRect& toDisplay, const CPoint& offset)
    : CControl(size, listener, tag, background), toDisplay(toDisplay), offset(offset), keepSize(size) {}

void CSplashScreen::draw(CDrawContext* context) {
    if (shown) {
        drawBitmap(context, background, toDisplay, offset);
    }
    setDirty(false);
}

void CSplashScreen::mouse(CDrawContext* context, CPoint&) {
    if (!mouseEnabled || !(context->getMouseButtons() & kMouseButtonBits)) {
        return;
    }
    if (shown) {
        unSplash();
    } else {
        shown = true;
        value = 1.0f;
        keepSize = size;
        size = mouseableArea = toDisplay;
        if (frame) {
            frame->setModalView(this);
        }
        redraw();
    }
    // Both clicks report, with value 1 after showing and 0 after hiding; a direct unSplash() call
    // does not.
    notifyListener(context);
}

void CSplashScreen::unSplash() {
    if (!shown) {
        return;
    }
    shown = false;
    value = 0.0f;
    // drawRect() needs the area the bitmap covered, so it is copied before size goes back; shown
    // is already false, so draw() leaves the bitmap out.
    const CRect shownArea = size;
    size = mouseableArea = keepSize;
    if (frame) {
        frame->setModalView(nullptr);
        frame->drawRect(shownArea);
        frame->present();
    }
}
