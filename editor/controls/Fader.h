// SPDX-License-Identifier: GPL-2.0-or-later
// A vertical slider: a handle film (released frame above pressed frame) moving over the window background
// between two window rows, value 1 at the top and 0 at the bottom. A press moves the handle's middle to the
// pointer and drags it inside one host edit gesture; Shift (or the right button) drags ten times finer from
// where Shift went down, Control puts the default value (the control's setDefaultValue, which is also the
// position a Control-click gives). All operations CT.
#pragma once

#include "toolkit/CControl.h"

class Fader : public CControl {
public:
    // The handle's top travels from window row `travelTop` (value 1) to `travelBottom` (value 0).
    // `background` is drawn under the handle from `backgroundOffset` on (the window seen under the view).
    Fader(const CRect& size, CControlListener* listener, int tag, int travelTop, int travelBottom,
          CBitmap* handle, CBitmap* background, const CPoint& backgroundOffset);
    ~Fader() override;

    // The value held in a range of `steps` equal steps from `minimum` to `maximum` (see setRange).
    virtual float getRealValue() const;
    // Sets the value from a number in the range (limited to it; NaN counts as the minimum).
    virtual void setRealValue(float real);
    // n handle positions from top to bottom (below 1, or not finite, is ignored; more than 10 million
    // count as 10 million); 10000 by default, which moves the handle nearly continuously.
    virtual void setResolution(float positions);
    // The fill film covers the view from the top down to the handle's middle (else from the bottom up).
    virtual void setFillFromTop(bool state);
    // The range of getRealValue / setRealValue. `steps` below 1 gives a range without steps; a range that
    // is not finite is ignored.
    virtual void setRange(float minimum, float maximum, int steps);

    // The value limited to 0..1; NaN counts as 0.
    void setValue(float newValue) override;
    void setJumpToClick(bool state) { jumpToClick = state; }
    // A fill film drawn over the background between the handle and one end (none by default).
    void setFillFilm(CBitmap* film);
    // Moves the handle within the view (added to its travel).
    void setHandleOffset(const CPoint& offset);
    bool isPressed() const { return pressed; }
    // Where the handle is for the current value, in window pixels.
    CRect getHandleRect() const;

    void draw(CDrawContext* context) override;
    void mouse(CDrawContext* context, CPoint& where) override;

private:
    // The value whose handle top is at window row `handleTop`.
    float valueAtHandleTop(int handleTop) const;
    // Sets a value from the mouse (limited to 0..1); redraws and tells the listener when it changed.
    void moveTo(float newValue, CDrawContext* context);

    static constexpr float kFineDivisor = 10.0f;

    bool transparentHandle = true;
    bool pressed = false;
    bool jumpToClick = true;
    bool fillFromTop = false;
    int travelTop;
    int travelBottom;
    CPoint handleOffset;
    CBitmap* handle;
    CBitmap* fill = nullptr;
    int handleWidth;
    int handleHeight;
    float resolution = 9999.99f;
    // getRealValue's range: stepCount steps of (maximum - minimum) / stepCount each, or none for 0.
    float minimum = 0.0f;
    float maximum = 1.0f;
    int stepCount = 1;
};
