// SPDX-License-Identifier: GPL-2.0-or-later
// A two-state switch: value 0 or 1; its bitmap holds two frames stacked, off above on. CT.
#pragma once

#include "toolkit/CControl.h"

class COnOffButton : public CControl {
public:
    COnOffButton(const CRect& size, CControlListener* listener, int tag, CBitmap* background);

    void draw(CDrawContext* context) override;
    // Toggles on a press of the left or right button and tells the listener.
    void mouse(CDrawContext* context, CPoint& where) override;
};
