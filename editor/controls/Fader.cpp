// SPDX-License-Identifier: GPL-2.0-or-later
#include "editor/controls/Fader.h"

#include "toolkit/CBitmap.h"
#include "toolkit/CDrawContext.h"
#include "toolkit/CFrame.h"
#include "toolkit/MouseTracker.h"

#include <algorithm>
#include <cmath>
#include <memory>

namespace {

// Host values may be NaN or infinite: the fader shows and keeps only 0..1.
float limitUnit(float v) {
    // The NaN test must come first: every comparison with NaN is false, so std::clamp would hand
    // it back unchanged. Infinities need no test, they clamp to the ends.
    return std::isnan(v) ? 0.0f : std::clamp(v, 0.0f, 1.0f);
}

// The right button drags like the left one with Shift.
int asLeftButton(int bits) {
    // Adding both bits lets the code below test only kLButton and kShift, at the press as well as
    // at each drag step.
    return (bits & kRButton) ? bits | kLButton | kShift : bits;
}

} // namespace

// The film holds two frames, one above the other, so the handle is half as high as the film.
// Without a film both sizes are 0 and draw() leaves the handle out.
Fader::Fader(const CRect& size, CControlListener* listener, int tag, int travelTop, int travelBottom,
             CBitmap* handle, CBitmap* background, const CPoint& backgroundOffset)
    : CControl(size, listener, tag, background), travelTop(travelTop), travelBottom(travelBottom),
      handle(handle), handleWidth(handle ? handle->getWidth() : 0),
      handleHeight(handle ? handle->getHeight() / 2 : 0) {
    // This reference is given back in the destructor, so the film stays alive as long as the fader
    // uses it.
    if (handle) {
        handle->remember();
    }
    backOffset = backgroundOffset;
}

Fader::~Fader() {
    if (handle) {
        handle->forget();
    }
    if (fill) {
        fill->forget();
    }
}

void Fader::setValue(float newValue) {
    CControl::setValue(limitUnit(newValue));
}

// Worked in double, so that the difference of two large floats does not overflow. With a range of
// 0 to 10 in 4 steps, value 0.6 gives floor(2.4 + 0.5) = 2 steps, which is 5.
float Fader::getRealValue() const {
    const double span = static_cast<double>(maximum) - minimum;
    double real = minimum + span * value;
    if (stepCount >= 1) {
        // The nearest of the range's steps.
        real = minimum + span * std::floor(static_cast<double>(value) * stepCount + 0.5) / stepCount;
    }
    // The range may run downwards (maximum below minimum), while std::clamp needs its limits in
    // order.
    return static_cast<float>(std::clamp(real, static_cast<double>(std::min(minimum, maximum)),
                                         static_cast<double>(std::max(minimum, maximum))));
}

void Fader::setRealValue(float real) {
    // A range of no width would divide by zero below; its single number is shown at value 0.
    if (maximum == minimum) {
        setValue(0.0f);
        return;
    }
    // Also works for a downward range: from 10 to 0, a real of 2.5 gives (2.5 - 10) / (0 - 10) =
    // 0.75.
    const double x = std::isnan(real) ? minimum
                                      : std::clamp(static_cast<double>(real),
                                                   static_cast<double>(std::min(minimum, maximum)),
                                                   static_cast<double>(std::max(minimum, maximum)));
    setValue(static_cast<float>((x - minimum) / (static_cast<double>(maximum) - minimum)));
}

void Fader::setResolution(float positions) {
    if (!std::isfinite(positions) || positions < 1.0f) {
        return;
    }
    // More positions than that are finer than any travel in pixels, and keep the geometry in range.
    constexpr float kMostPositions = 1.0e7f;
    // getHandleRect truncates with this number. Just under n, it gives positions 0 to n - 1: for 4
    // it is 3.99, so value 0 lands on position 3, the last one, and not on a fifth.
    resolution = std::min(positions, kMostPositions) - 0.01f;
    setDirty();
}

void Fader::setFillFromTop(bool state) {
    fillFromTop = state;
    setDirty();
}

// The value itself stays as it is; only the number getRealValue derives from it changes, so
// nothing needs drawing again.
void Fader::setRange(float newMinimum, float newMaximum, int steps) {
    if (!std::isfinite(newMinimum) || !std::isfinite(newMaximum)) {
        return;
    }
    minimum = newMinimum;
    maximum = newMaximum;
    stepCount = steps >= 1 ? steps : 0;
}

void Fader::setFillFilm(CBitmap* film) {
    if (film == fill) {
        return;
    }
    // The new film is retained before the old one is released. Null is allowed and takes the fill
    // away.
    if (film) {
        film->remember();
    }
    if (fill) {
        fill->forget();
    }
    fill = film;
    setDirty();
}

void Fader::setHandleOffset(const CPoint& offset) {
    handleOffset = offset;
    setDirty();
}

// Maps the value to a whole position, then to a row. With travel 100 to 200 and setResolution(5),
// value 0.5 gives q = 2 of 4 positions and top 150. The product is taken in long long because many
// positions times the travel can exceed an int. A resolution of 1 leaves no position to move to,
// hence the guard on the division.
CRect Fader::getHandleRect() const {
    const long long positions = static_cast<long long>(resolution);
    const long long q = static_cast<long long>((1.0 - value) * static_cast<double>(resolution));
    const long long travel =
        positions >= 1 ? (static_cast<long long>(travelBottom) - travelTop) * q / positions : 0;
    int top = static_cast<int>(travelTop + travel) + handleOffset.y;
    // Never above the highest top nor with the bottom below the lowest bottom of the travel.
    top = std::max(top, travelTop);
    top = std::min(top, travelBottom);
    return CRect(CPoint(size.left + handleOffset.x, top), handleWidth, handleHeight);
}

// The inverse of getHandleRect without its rounding and limits: with travel 100 to 200 and no
// offset, row 125 gives 0.75. The travel must not be 0, and the result can lie outside 0..1;
// moveTo limits it.
float Fader::valueAtHandleTop(int handleTop) const {
    return 1.0f - static_cast<float>(handleTop - handleOffset.y - travelTop) /
                      static_cast<float>(travelBottom - travelTop);
}

void Fader::moveTo(float newValue, CDrawContext* context) {
    // Limited before the comparison, so dragging on beyond an end does not notify the listener
    // again and again.
    const float v = limitUnit(newValue);
    if (v == value) {
        return;
    }
    value = v;
    redraw();
    notifyListener(context);
}

void Fader::draw(CDrawContext* context) {
    const int width = size.width();
    const int height = size.height();
    if (width <= 0 || height <= 0) {
        setDirty(false);
        return;
    }
    // The layers are put together off screen and copied in one go, so the window never shows the
    // background without its handle.
    COffscreenContext offscreen(frame, width, height);
    const CRect whole(0, 0, width, height);
    if (background) {
        background->draw(&offscreen, whole, backOffset);
    }
    CRect handleRect = getHandleRect();
    // getHandleRect answers in window pixels, the offscreen starts at 0, 0.
    handleRect.offset(-size.left, -size.top);
    if (fill) {
        const int middle = handleRect.top + handleHeight / 2;
        const CRect part = fillFromTop ? CRect(0, 0, width, middle) : CRect(0, middle, width, height);
        // The film offset equals the part's own corner, so the fill picture stands still while the
        // handle uncovers more or less of it.
        fill->drawTransparent(&offscreen, part, part.topLeft());
    }
    if (handle) {
        const CPoint frameOffset(0, pressed ? handleHeight : 0);
        if (transparentHandle) {
            handle->drawTransparent(&offscreen, handleRect, frameOffset);
        } else {
            handle->draw(&offscreen, handleRect, frameOffset);
        }
    }
    offscreen.copyFrom(context, size);
    setDirty(false);
}

void Fader::mouse(CDrawContext* context, CPoint& where) {
    if (!mouseEnabled || !frame) {
        return;
    }
    const int pressBits = asLeftButton(context->getMouseButtons());
    if (!(pressBits & kLButton)) {
        return;
    }
    // A Control press is complete here and starts no drag. It bypasses moveTo, so the listener is
    // told even if the value was already the default.
    if (pressBits & kControl) {
        value = limitUnit(defaultValue);
        redraw();
        notifyListener(context);
        return;
    }
    // The grip is the distance from the handle's top to the pointer. A handle 20 high gets 9,
    // which centres it on the pointer; without jumpToClick the grip is the spot that was hit, so
    // the handle does not move on the press.
    int grip = handleHeight / 2 - 1;
    if (!jumpToClick) {
        const CRect handleRect = getHandleRect();
        if (!handleRect.pointInside(where)) {
            return;
        }
        grip = where.y - handleRect.top;
    }

    pressed = true;
    setDirty();
    redraw();
    // Paired with endEdit in the released step, so the host sees the whole drag as one edit.
    beginEdit();
    // What the drag keeps between events.
    struct Drag {
        int grip;
        bool fine = false;
        float anchorValue = 0.0f;
        int anchorY = 0;
    };
    // Held by pointer because a lambda's own captured copies are const, and this state must change
    // from step to step.
    auto drag = std::make_shared<Drag>(Drag{grip});
    MouseTracker::Steps steps;
    steps.moved = [this, drag](MouseTracker& tracker, CDrawContext* step) {
        const int bits = asLeftButton(tracker.buttons());
        const int y = tracker.where().y;
        const int span = travelBottom - travelTop;
        // Each time Shift goes down the fine drag starts again from where the handle is.
        const bool shift = (bits & kShift) != 0;
        if (shift && !drag->fine) {
            drag->anchorValue = value;
            drag->anchorY = y;
        }
        drag->fine = shift;
        if (bits & kControl) {
            moveTo(defaultValue, step);
        } else if (span <= 0) {
            // A handle without travel stays where it is.
        } else if (drag->fine) {
            // Relative to the anchor: with a span of 100, 20 rows down from 0.5 gives 0.5 - 0.2 /
            // 10 = 0.48.
            moveTo(drag->anchorValue -
                       static_cast<float>(y - drag->anchorY) / static_cast<float>(span) / kFineDivisor,
                   step);
        } else {
            // Absolute, so letting go of Shift brings the handle back under the pointer at the
            // next step.
            moveTo(valueAtHandleTop(y - drag->grip), step);
        }
    };
    steps.released = [this](MouseTracker&, CDrawContext*) {
        endEdit();
        pressed = false;
        setDirty();
        redraw();
    };
    // Both buttons are tracked, since the right one can start a drag too.
    frame->track(this, kLButton | kRButton, std::move(steps));
}
