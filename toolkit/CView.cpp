// SPDX-License-Identifier: GPL-2.0-or-later
#include "toolkit/CView.h"

#include "toolkit/CBitmap.h"
#include "toolkit/CFrame.h"

// Supplies the state and default behaviour that views build on. Changes of size, background or
// active state mark the view dirty, draw clears the mark, and redraw asks the frame to draw at
// once. The default input handlers report the event as unhandled. A bitmap given to setBackground
// is held by one reference until it is replaced or the view is destroyed.
CView::CView(const CRect& size) : size(size), mouseableArea(size) {}

CView::~CView() {
    if (background) {
        background->forget();
    }
}

void CView::draw(CDrawContext* context) {
    drawBackground(context);
    setDirty(false);
}

void CView::drawBackground(CDrawContext* context) {
    drawBitmap(context, background, size, backOffset);
}

void CView::drawBitmap(CDrawContext* context, CBitmap* bitmap, const CRect& rect,
                       const CPoint& offset) const {
    if (!bitmap) {
        return;
    }
    if (transparencyEnabled) {
        bitmap->drawTransparent(context, rect, offset);
    } else {
        bitmap->draw(context, rect, offset);
    }
}

void CView::mouse(CDrawContext*, CPoint&) {}

bool CView::onWheel(CDrawContext*, const CPoint&, float) {
    return false;
}

std::int32_t CView::onKeyDown(CKeyCode&) {
    return -1;
}

std::int32_t CView::onKeyUp(CKeyCode&) {
    return -1;
}

std::intptr_t CView::notify(CView*, const void*) {
    return 0;
}

bool CView::hitTest(const CPoint& where) const {
    return mouseableArea.pointInside(where);
}

void CView::setViewSize(const CRect& rect) {
    size = rect;
    // Any separate mouseable area is lost here and must be set again after a resize.
    mouseableArea = rect;
    setDirty();
}

CRect& CView::getViewSize(CRect& rect) const {
    rect = size;
    return rect;
}

CRect& CView::getMouseableArea(CRect& rect) const {
    rect = mouseableArea;
    return rect;
}

void CView::setDirty(bool state) {
    dirty = state;
}

void CView::setBackground(CBitmap* bitmap) {
    // For the same bitmap, the forget below could drop the last reference before remember takes a
    // new one.
    if (bitmap == background) {
        return;
    }
    if (background) {
        background->forget();
    }
    background = bitmap;
    if (background) {
        background->remember();
    }
    setDirty();
}

void CView::setActive(bool state) {
    if (state != active) {
        active = state;
        setDirty();
    }
}

void CView::redraw() {
    if (frame) {
        frame->drawView(this);
    }
}
