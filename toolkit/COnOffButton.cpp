// SPDX-License-Identifier: GPL-2.0-or-later
#include "toolkit/COnOffButton.h"

#include "toolkit/CBitmap.h"
#include "toolkit/CDrawContext.h"

// Treats any value above 0.5 as on, both when choosing the half of the bitmap to draw and when
// toggling.
COnOffButton::COnOffButton(const CRect& size, CControlListener* listener, int tag, CBitmap* background)
    : CControl(size, listener, tag, background) {}

void COnOffButton::draw(CDrawContext* context) {
    if (background) {
        drawBitmap(context, background, size, CPoint(0, value > 0.5f ? background->getHeight() / 2 : 0));
    }
    setDirty(false);
}

void COnOffButton::mouse(CDrawContext* context, CPoint&) {
    if (!mouseEnabled || !(context->getMouseButtons() & (kLButton | kRButton))) {
        return;
    }
    // The new state is stored and drawn before the listener hears of it; 0.5 itself counts as off
    // and becomes 1.
    value = value > 0.5f ? 0.0f : 1.0f;
    redraw();
    notifyListener(context);
}
