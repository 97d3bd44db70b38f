// SPDX-License-Identifier: GPL-2.0-or-later
#include "editor/controls/DragSource.h"

#include "toolkit/CBitmap.h"
#include "toolkit/CDrawContext.h"
#include "toolkit/CFrame.h"
#include "toolkit/CMovieBitmap.h"
#include "toolkit/MouseTracker.h"

#include <algorithm>

namespace {

// Asks `target` with `message`; the target may go away while it handles it, so it is held meanwhile.
bool ask(CView* target, CView* sender, const DragMessage& message) {
    if (!target) {
        return false;
    }
    target->remember();
    // Only the answer 1 takes the item; another value counts as a refusal, just like a missing
    // target.
    const bool accepted = target->notify(sender, &message) == 1;
    target->forget();
    return accepted;
}

DragMessage overMessage(const CPoint& where, int kind) {
    DragMessage message{kDragMessageType, kDragOver, where.x, where.y, kind, nullptr, {}, 0};
    message.answer = 0;
    return message;
}

} // namespace

// The view itself has an empty rectangle, because the picture that moves is a separate view made
// in drag. The icon film is kept as the control's background, where getIcon finds it.
DragSource::DragSource(const CRect& area, CBitmap* icon, int iconFrameHeight)
    : CControl(CRect(), nullptr, 0, icon), iconFrameHeight(iconFrameHeight), area(area) {
    setMouseEnabled(false);
}

CPoint DragSource::keepInArea(const CPoint& where) const {
    // Right and bottom are exclusive: in an area from 0 to 100, an x of 150 becomes 99.
    return {std::max(area.left, std::min(where.x, area.right - 1)),
            std::max(area.top, std::min(where.y, area.bottom - 1))};
}

CRect DragSource::iconRect(const CPoint& centre) const {
    const int width = getIcon() ? getIcon()->getWidth() : 0;
    // With a width of 30, a pointer at x 100 gives a left edge of 85.
    return CRect(CPoint(centre.x - width / 2, centre.y - iconFrameHeight / 2), width, iconFrameHeight);
}

bool DragSource::drag(MouseTracker& tracker, CView* sender, int kind, const DragData& data) {
    CFrame* frame = sender ? sender->getFrame() : nullptr;
    if (!frame) {
        return false;
    }
    // What the frame shows without the icon: each move puts it back under the icon's old place.
    CDrawContext screen(frame, &frame->getScreenPicture());
    const CRect whole = frame->getViewSize();
    COffscreenContext saved(frame, whole.width(), whole.height());
    // Copied before the icon joins the frame, so the saved picture holds no trace of it.
    saved.copyTo(&screen, whole);
    auto restore = [&](const CRect& rect) {
        screen.resetClipRect();
        saved.copyFrom(&screen, rect, rect.topLeft());
    };

    CBitmap* film = getIcon();
    // A film 60 high with frames of 30 has 2 frames. The count is at least 1, and a frame height
    // of 0 is not divided by.
    const int frames = film && iconFrameHeight > 0 ? std::max(film->getHeight() / iconFrameHeight, 1) : 1;
    CPoint at = keepInArea(tracker.where());
    // The pointer may already have left the list for a view that takes the item.
    const bool acceptedAtStart = ask(frame->getViewAt(at), sender, overMessage(at, kind));
    auto* icon = new CMovieBitmap(iconRect(at), nullptr, 0, frames, iconFrameHeight, film);
    icon->setTransparency(true);
    icon->setMouseEnabled(false);
    icon->setValue(acceptedAtStart ? 0.0f : 1.0f);
    frame->addView(icon);
    // The icon is attached last, so the frame only names it where no other view lies.
    auto viewUnder = [&](const CPoint& where) {
        CView* view = frame->getViewAt(where);
        return view == icon ? nullptr : view;
    };

    while (tracker.next()) {
        const CPoint where = keepInArea(tracker.where());
        if (where == at) {
            continue;
        }
        // The icon's rectangle is still the old place here, so this has to come before
        // setViewSize. The view is asked before the icon is drawn, so that the picture shows the
        // answer for the new place.
        restore(icon->getViewSize());
        const bool accepted = ask(viewUnder(where), sender, overMessage(where, kind));
        icon->setValue(accepted ? 0.0f : 1.0f);
        icon->setViewSize(iconRect(where));
        screen.setClipRect(icon->getViewSize());
        icon->draw(&screen);
        frame->present();
        at = where;
    }

    restore(icon->getViewSize());
    // With the icon out of the frame, the lookup at the drop point below can do without viewUnder.
    frame->removeView(icon, true);
    frame->present();
    if (tracker.buttons() != 0) {
        return false;
    }
    const CPoint drop = keepInArea(tracker.where());
    CView* target = frame->getViewAt(drop);
    if (!ask(target, sender, overMessage(drop, kind))) {
        return false;
    }
    const CPoint start = tracker.pressPoint();
    DragMessage message{kDragMessageType, kDragDrop, start.x, start.y, kind, &data, {}, drop.y};
    // The empty braces above fill the union's first member, answer, so dropX is assigned
    // separately.
    message.dropX = drop.x;
    // The reply to 'DROP' is not read: the 'OVER' accepted just before decides the result.
    ask(target, sender, message);
    return true;
}
