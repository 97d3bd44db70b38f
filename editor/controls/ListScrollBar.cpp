// SPDX-License-Identifier: GPL-2.0-or-later
#include "editor/controls/ListScrollBar.h"

#include "toolkit/CDrawContext.h"
#include "toolkit/CFrame.h"
#include "toolkit/MouseTracker.h"

#include <algorithm>

// Maps a row position to a thumb and turns pointer gestures back into rows. Drags, paging and
// wheel steps all go through setValue, which clamps the value, redraws and then tells the
// listener, so a gesture that pushes past either end causes no further redraw or message. The
// thumb is worked out afresh from the value and the row count each time, and a press does nothing
// while it is empty.
ListScrollBar::ListScrollBar(const CRect& size, CControlListener* listener, const CColor& background,
                             const CColor& thumb, int visible)
    : CControl(size, listener), backgroundColour(background), thumbColour(thumb),
      visible(std::max(visible, 0)) {}

void ListScrollBar::setTotal(int rows) {
    rows = std::max(rows, 0);
    if (rows != total) {
        total = rows;
        setDirty();
        redraw();
    }
}

void ListScrollBar::setValue(float newValue) {
    const float highest = static_cast<float>(std::max(total - visible, 0));
    // NaN fails the first test and lands on 0.
    const float clamped = newValue > 0.0f ? std::min(newValue, highest) : 0.0f;
    if (clamped == value) {
        return;
    }
    value = clamped;
    redraw();
    notifyListener(nullptr);
}

CRect ListScrollBar::thumbRect() const {
    if (total <= 0 || span() <= 0) {
        return {};
    }
    // With a span of 100, 40 rows and 10 visible, value 30 puts the top 75 pixels down and the
    // height is 25, so the last page ends exactly at the lower margin.
    const int top =
        size.top + 2 + static_cast<int>(value * static_cast<float>(span()) / static_cast<float>(total));
    const int height = std::min(visible, total) * span() / total;
    return {size.left + 2, top, size.right - 2, top + height};
}

void ListScrollBar::draw(CDrawContext* context) {
    context->setFillColor(backgroundColour);
    context->fillRect(size);
    const CRect thumb = thumbRect();
    if (!thumb.isEmpty()) {
        context->setFillColor(thumbColour);
        context->fillRect(thumb);
    }
    setDirty(false);
}

void ListScrollBar::mouse(CDrawContext* context, CPoint& where) {
    const CRect thumb = thumbRect();
    if (!frame || !(context->getMouseButtons() & kLButton) || thumb.isEmpty()) {
        return;
    }
    MouseTracker::Steps steps;
    if (where.y >= thumb.top && where.y < thumb.bottom) {
        // The inverse of thumbRect's scaling, measured from the press rather than the previous
        // step, so rounding never adds up: with 40 rows over 100 pixels, 10 pixels move 4 rows.
        steps.moved = [this, start = value, pressY = where.y](MouseTracker& tracker, CDrawContext*) {
            if (tracker.moved()) {
                setValue(start + static_cast<float>(tracker.where().y - pressY) * static_cast<float>(total) /
                                     static_cast<float>(span()));
            }
        };
        frame->track(this, kLButton, std::move(steps));
        return;
    }
    // A press beside the thumb pages once, then again while held, after a delay.
    const float page = static_cast<float>(where.y < thumb.top ? -visible : visible);
    setValue(value + page);
    steps.idle = [this, page, due = frame->getTicks() + kRepeatDelay](MouseTracker&, CDrawContext*) mutable {
        const std::uint32_t now = frame ? frame->getTicks() : due;
        // The signed difference stays right when the tick counter wraps. The next repeat counts
        // from now, so a late idle pages once instead of catching up.
        if (static_cast<std::int32_t>(now - due) >= 0) {
            setValue(value + page);
            due = now + kRepeatInterval;
        }
    };
    frame->track(this, kLButton, std::move(steps));
}

bool ListScrollBar::onWheel(CDrawContext*, const CPoint&, float distance) {
    if (distance > 0.0f) {
        setValue(value - 1.0f);
    } else if (distance < 0.0f) {
        setValue(value + 1.0f);
    }
    return true;
}
