// SPDX-License-Identifier: GPL-2.0-or-later
// The base of everything a frame shows: a rectangle in frame pixels, an optional background bitmap, and the
// mouse, wheel, key and notification entry points. All operations CT (the host's user-interface thread).
#pragma once

#include "toolkit/CBaseObject.h"
#include "toolkit/CDrawContext.h"
#include "toolkit/CGeometry.h"
#include "toolkit/KitTypes.h"

#include <cstdint>

class CBitmap;
class CFrame;

class CView : public CBaseObject {
public:
    explicit CView(const CRect& size);
    ~CView() override;

    // Draws the view; the default draws the background bitmap.
    virtual void draw(CDrawContext* context);
    // A press of a mouse button at `where` (context->getMouseButtons() gives the press's bits). A view that
    // follows the pointer until the release starts a gesture (getFrame()->track) and returns at once.
    virtual void mouse(CDrawContext* context, CPoint& where);
    // Wheel steps at `where`: positive away from the user. True when handled.
    virtual bool onWheel(CDrawContext* context, const CPoint& where, float distance);
    // Keys while the view has the focus: 1 when handled, -1 when not.
    virtual std::int32_t onKeyDown(CKeyCode& key);
    virtual std::int32_t onKeyUp(CKeyCode& key);
    // A message from another view (`message` points at a record both sides know); 0 when not understood.
    virtual std::intptr_t notify(CView* sender, const void* message);
    virtual bool hitTest(const CPoint& where) const;

    // Focus: called by the frame when the view becomes or stops being its focus view.
    virtual void takeFocus() {}
    virtual void looseFocus() {}

    virtual void setViewSize(const CRect& rect);
    CRect& getViewSize(CRect& rect) const;
    const CRect& getViewSize() const { return size; }
    void setMouseableArea(const CRect& rect) { mouseableArea = rect; }
    CRect& getMouseableArea(CRect& rect) const;

    // Dirty views are drawn by the frame's next idle.
    virtual void setDirty(bool state = true);
    virtual bool isDirty() const { return dirty; }
    void setMouseEnabled(bool state) { mouseEnabled = state; }
    bool getMouseEnabled() const { return mouseEnabled; }
    // An inactive view takes no clicks or wheel steps (nor lets them through to views under it) and the
    // frame shows it dimmed: a control with nothing to act on.
    void setActive(bool state);
    bool isActive() const { return active; }
    // Transparent views leave out their bitmaps' transparent colour.
    void setTransparency(bool state) { transparencyEnabled = state; }
    bool getTransparency() const { return transparencyEnabled; }
    virtual void setBackground(CBitmap* bitmap);
    CBitmap* getBackground() const { return background; }
    // The view draws the part of its background bitmap that starts at this point.
    virtual void setBackOffset(const CPoint& offset) { backOffset = offset; }
    const CPoint& getBackOffset() const { return backOffset; }

    // Draws the view now (with whatever lies under it) and shows it; no-op while not attached.
    void redraw();
    // Called by the frame when the view is added to or removed from it.
    virtual void attached(CFrame* parent) { frame = parent; }
    virtual void removed(CFrame*) { frame = nullptr; }
    CFrame* getFrame() const { return frame; }

protected:
    // The background bitmap's part at the back offset over the whole view, transparent when enabled.
    void drawBackground(CDrawContext* context);
    // A part of `bitmap` into `rect`, leaving out its transparent colour when transparency is enabled.
    void drawBitmap(CDrawContext* context, CBitmap* bitmap, const CRect& rect, const CPoint& offset) const;

    CRect size;
    CRect mouseableArea;
    CFrame* frame = nullptr;
    CBitmap* background = nullptr;
    CPoint backOffset;
    bool dirty = false;
    bool mouseEnabled = true;
    bool active = true;
    bool transparencyEnabled = false;
};
