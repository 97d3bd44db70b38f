// SPDX-License-Identifier: GPL-2.0-or-later
// The vertical scroll bar of a browser list. Its value is the list's first visible row (not normalised),
// kept within 0 .. max(total - visible, 0); every change of it is told to the listener (the list). A press
// above or below the thumb pages while the button is held, a press on the thumb drags it, the wheel moves
// one row per step. All operations CT.
#pragma once

#include "toolkit/CControl.h"

class ListScrollBar : public CControl {
public:
    ListScrollBar(const CRect& size, CControlListener* listener, const CColor& background,
                  const CColor& thumb, int visible);

    // Rows of items; redraws.
    void setTotal(int rows);
    int getTotal() const { return total; }
    int getVisible() const { return visible; }
    // Clamps, and tells the listener when the value changed.
    void setValue(float newValue) override;
    // The thumb's rectangle; empty when there are no rows.
    CRect thumbRect() const;

    void draw(CDrawContext* context) override;
    void mouse(CDrawContext* context, CPoint& where) override;
    bool onWheel(CDrawContext* context, const CPoint& where, float distance) override;

    // Paging while the button is held: the first repeat after this pause, the next ones at this interval.
    static constexpr std::uint32_t kRepeatDelay = 300;
    static constexpr std::uint32_t kRepeatInterval = 60;

private:
    // The thumb's travel: the bar's height without the 2-pixel margins.
    int span() const { return size.height() - 4; }

    CColor backgroundColour;
    CColor thumbColour;
    int total = 0;
    int visible;
};
