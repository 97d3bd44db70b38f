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
    // No view under the pointer means that nobody takes the item.
    if (!target) {
        return false;
    }
    target->remember();
    const bool accepted = target->notify(sender, &message) == 1;
    target->forget();
    return accepted;
}

DragMessage overMessage(const CPoint& where, int kind) {
    // An 'OVER' carries no item data, so the view decides by position and kind alone.
    DragMessage message{kDragMessageType, kDragOver, where.x, where.y, kind, nullptr, {}, 0};
    message.answer = 0;
    return message;
}

} // namespace

// The icon is kept as the control's background, where getIcon() finds it. The empty rectangle and
// missing listener fit a control that only holds settings and the drag.
DragSource::DragSource(const CRect& area, CBitmap* icon, int iconFrameHeight)
    : CControl(CRect(), nullptr, 0, icon), iconFrameHeight(iconFrameHeight), area(area) {
    setMouseEnabled(false);
}

// The right and bottom edges are exclusive: an area from 0 to 200 lets the pointer reach 199.
CPoint DragSource::keepInArea(const CPoint& where) const {
    return {std::max(area.left, std::min(where.x, area.right - 1)),
            std::max(area.top, std::min(where.y, area.bottom - 1))};
}

CRect DragSource::iconRect(const CPoint& centre) const {
    const int width = getIcon() ? getIcon()->getWidth() : 0;
    // Centres one frame on the pointer: 32 by 20 pixels at (100, 50) start at (84, 40). Without an
    // icon the width is 0.
    return CRect(CPoint(centre.x - width / 2, centre.y - iconFrameHeight / 2), width, iconFrameHeight);
}

// What a drag keeps between events: the frame's picture without the icon (each move puts it back under
// the icon's old place), the icon, and where it is.
struct DragSource::Drag {
    CFrame* frame;
    CView* sender;
    int kind;
    const DragData* data;
    COffscreenContext saved;
    CMovieBitmap* icon = nullptr;
    CPoint at;

    // Only the address of `item` is kept, so the sender's record must last as long as the drag.
    // The saved picture is as large as the whole frame.
    Drag(CFrame* owner, CView* from, int itemKind, const DragData& item)
        : frame(owner), sender(from), kind(itemKind), data(&item),
          saved(owner, owner->getViewSize().width(), owner->getViewSize().height()) {}

    void restore(CDrawContext& screen, const CRect& rect) {
        screen.resetClipRect();
        // The saved picture uses the frame's coordinates, so the rectangle's own corner is also
        // the place to copy from.
        saved.copyFrom(&screen, rect, rect.topLeft());
    }
    // The icon is attached last, so the frame only names it where no other view lies.
    CView* viewUnder(const CPoint& where) const {
        CView* view = frame->getViewAt(where);
        return view == icon ? nullptr : view;
    }
};

// Defined here because destroying the unique_ptr needs the complete Drag type, which the header
// only declares.
DragSource::~DragSource() = default;

void DragSource::beginDrag(const MouseTracker& tracker, CView* sender, int kind, const DragData& data) {
    CFrame* frame = sender ? sender->getFrame() : nullptr;
    // A drag that is already running is kept, and a second start is ignored.
    if (!frame || drag) {
        return;
    }
    drag = std::make_unique<Drag>(frame, sender, kind, data);
    CDrawContext screen(frame, &frame->getScreenPicture());
    // Taken before the icon joins the frame, so the saved picture never contains it.
    drag->saved.copyTo(&screen, frame->getViewSize());

    CBitmap* film = getIcon();
    // At least one frame, even for a film shorter than a frame; a frame height of 0 is not divided
    // by.
    const int frames = film && iconFrameHeight > 0 ? std::max(film->getHeight() / iconFrameHeight, 1) : 1;
    drag->at = keepInArea(tracker.where());
    // The pointer may already have left the list for a view that takes the item.
    const bool acceptedAtStart = ask(frame->getViewAt(drag->at), sender, overMessage(drag->at, kind));
    drag->icon = new CMovieBitmap(iconRect(drag->at), nullptr, 0, frames, iconFrameHeight, film);
    drag->icon->setTransparency(true);
    drag->icon->setMouseEnabled(false);
    // 0 shows the first frame (taken) and 1 the last (refused), as in followDrag().
    drag->icon->setValue(acceptedAtStart ? 0.0f : 1.0f);
    frame->addView(drag->icon);
}

void DragSource::followDrag(const MouseTracker& tracker) {
    if (!drag) {
        return;
    }
    const CPoint where = keepInArea(tracker.where());
    // Compares the positions after limiting them, so a pointer moving outside the area asks and
    // draws again only when the icon would move.
    if (where == drag->at) {
        return;
    }
    CDrawContext screen(drag->frame, &drag->frame->getScreenPicture());
    // The old place is restored before the icon is drawn at the new one; the other way round would
    // erase the part where the two overlap. present() follows both.
    drag->restore(screen, drag->icon->getViewSize());
    const bool accepted = ask(drag->viewUnder(where), drag->sender, overMessage(where, drag->kind));
    drag->icon->setValue(accepted ? 0.0f : 1.0f);
    drag->icon->setViewSize(iconRect(where));
    screen.setClipRect(drag->icon->getViewSize());
    drag->icon->draw(&screen);
    drag->frame->present();
    drag->at = where;
}

bool DragSource::endDrag(const MouseTracker& tracker) {
    if (!drag) {
        return false;
    }
    // Moving the drag into a local leaves `drag` empty before any view is told, and frees the
    // record on every way out.
    const std::unique_ptr<Drag> ending = std::move(drag);
    CFrame* frame = ending->frame;
    CDrawContext screen(frame, &frame->getScreenPicture());
    ending->restore(screen, ending->icon->getViewSize());
    frame->removeView(ending->icon, true);
    frame->present();
    // Tested only after the icon is gone, so a cancelled drag cleans up as well.
    if (tracker.cancelled() || tracker.buttons() != 0) {
        return false;
    }
    const CPoint drop = keepInArea(tracker.where());
    CView* target = frame->getViewAt(drop);
    // The drop point is asked once more, since no move need have reported exactly this position.
    // The icon is already removed, so the frame can be searched directly.
    if (!ask(target, ending->sender, overMessage(drop, ending->kind))) {
        return false;
    }
    const CPoint start = tracker.pressPoint();
    DragMessage message{kDragMessageType, kDragDrop,    start.x, start.y,
                        ending->kind,     ending->data, {},      drop.y};
    // `dropX` shares its storage with `answer`, which the empty braces initialised, so it is set
    // by name afterwards.
    message.dropX = drop.x;
    ask(target, ending->sender, message);
    return true;
}
