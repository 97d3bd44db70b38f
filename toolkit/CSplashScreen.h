// SPDX-License-Identifier: GPL-2.0-or-later
// A click area that shows a bitmap over a display rectangle as the frame's modal view; the next click
// anywhere hides it again. Value 1 while shown. CT.
#pragma once

#include "toolkit/CControl.h"

class CSplashScreen : public CControl {
public:
    // `toDisplay` is where the bitmap shows, `offset` the point of the bitmap shown at its top-left.
    CSplashScreen(const CRect& size, CControlListener* listener, int tag, CBitmap* background,
                  const CRect& toDisplay, const CPoint& offset);

    // While shown: the bitmap at the offset in the display rectangle; else nothing.
    void draw(CDrawContext* context) override;
    void mouse(CDrawContext* context, CPoint& where) override;
    bool isShown() const { return shown; }
    // Hides the splash without a click.
    void unSplash();

protected:
    CRect toDisplay;
    CPoint offset;
    CRect keepSize;
    bool shown = false;
};
