// SPDX-License-Identifier: GPL-2.0-or-later
#include "toolkit/CFrame.h"

#include "toolkit/AEffGUIEditor.h"
#include "toolkit/CBitmap.h"
#include "toolkit/CDrawContext.h"
#include "toolkit/KitTypes.h"

#include <algorithm>

namespace {

// An inactive view's look: its pixels at half their brightness.
void dimArea(kuvaro::Pixmap& screen, const CRect& area) {
    for (int y = area.top; y < area.bottom; ++y) {
        std::uint32_t* row = screen.row(y);
        for (int x = area.left; x < area.right; ++x) {
            // The shift halves all channels at once; the mask drops the bit each one passes to its
            // lower neighbour. 0xFFC08040 becomes 0xFF604020, with alpha set back to full.
            row[x] = 0xFF000000u | ((row[x] >> 1) & 0x7F7F7Fu);
        }
    }
}

} // namespace

CFrame::CFrame(const CRect& size, void* parentWindow, AEffGUIEditor* editor, kuvaro::DrawScale scale)
    : CFrame(size, kuvaro::createWindowBackend(parentWindow, scale.toDevice(size)), editor, scale) {}

CFrame::CFrame(const CRect& rect, std::unique_ptr<kuvaro::WindowBackend> windowBackend, AEffGUIEditor* editor,
               kuvaro::DrawScale scale)
    : CView(CRect(0, 0, rect.width(), rect.height())), editor(editor), scale(scale),
      backend(std::move(windowBackend)), screen(scale.toDevice(rect.width()), scale.toDevice(rect.height())) {
    // The view rectangle starts at 0,0 wherever `rect` lay, and the whole of it is marked so that
    // the first idle paints everything.
    frame = this;
    pendingRedraw = size;
}

CFrame::~CFrame() {
    // The views go first, since ending a gesture still presents through the backend.
    dropViews();
    backend.reset();
}

void CFrame::dropViews() {
    cancelGesture();
    dropRetired();
    focusView = nullptr;
    modalView = nullptr;
    std::vector<CView*> owned;
    // The list is emptied before any view is told, so a view that calls back from removed() finds
    // no children and cannot be released twice.
    owned.swap(views);
    for (CView* view : owned) {
        view->removed(this);
        view->forget();
    }
}

std::unique_ptr<kuvaro::WindowBackend> CFrame::releaseBackend() {
    // The views go while the window is there: a menu's pop-up and the keyboard focus are let go of.
    setFocusView(nullptr);
    // The focus was given up above because dropViews only clears the pointer, without calling
    // looseFocus. After the return `backend` is null, so nothing that draws to the window or asks
    // it for ticks may be called on this frame.
    dropViews();
    backend->frameGone();
    return std::move(backend);
}

bool CFrame::addView(CView* view) {
    // A null or already attached view is refused; ownership is not taken then.
    if (!view || isChild(view)) {
        return false;
    }
    views.push_back(view);
    view->attached(this);
    pendingRedraw.unite(view->getViewSize());
    return true;
}

bool CFrame::removeView(CView* view, bool withForget) {
    auto found = std::find(views.begin(), views.end(), view);
    if (found == views.end()) {
        return false;
    }
    // Focus, modal state and gesture are let go of before the view is detached, so none of them
    // keeps a pointer to a view that forget() may delete.
    if (focusView == view) {
        setFocusView(nullptr);
    }
    if (modalView == view) {
        modalView = nullptr;
    }
    if (gesture && gesture->owner() == view) {
        cancelGesture();
    }
    // The focus change may have changed the list.
    found = std::find(views.begin(), views.end(), view);
    if (found != views.end()) {
        views.erase(found);
    }
    // The area is read before forget(), after which the view may be gone. The next idle repaints
    // what lay beneath.
    pendingRedraw.unite(view->getViewSize());
    view->removed(this);
    if (withForget) {
        view->forget();
    }
    return true;
}

bool CFrame::removeAll(bool withForget) {
    while (!views.empty()) {
        removeView(views.back(), withForget);
    }
    return true;
}

bool CFrame::isChild(const CView* view) const {
    return std::find(views.begin(), views.end(), view) != views.end();
}

CView* CFrame::getView(int index) const {
    return index >= 0 && index < getNbViews() ? views[static_cast<std::size_t>(index)] : nullptr;
}

CView* CFrame::getViewAt(const CPoint& where) const {
    // Searches from the bottom up and ignores the mouse-enabled, active and modal states, unlike
    // mouseTarget, which picks the view for a click.
    for (CView* view : views) {
        if (view->hitTest(where)) {
            return view;
        }
    }
    return nullptr;
}

bool CFrame::setSize(int width, int height) {
    // An editor window is a few hundred pixels; anything beyond this is a caller's fault, not a picture.
    constexpr int kLargest = 8192;
    if (width <= 0 || height <= 0 || width > kLargest || height > kLargest) {
        return false;
    }
    if (width != size.width() || height != size.height()) {
        const int windowWidth = scale.toDevice(width);
        const int windowHeight = scale.toDevice(height);
        // The overlapping top-left part of the old picture is carried over row by row, so
        // shrinking crops it and growing keeps it in place.
        kuvaro::Pixmap grown(windowWidth, windowHeight);
        for (int y = 0; y < std::min(windowHeight, screen.height()); ++y) {
            std::copy(screen.row(y), screen.row(y) + std::min(windowWidth, screen.width()), grown.row(y));
        }
        screen = std::move(grown);
        size = mouseableArea = CRect(0, 0, width, height);
        backend->resize(windowWidth, windowHeight);
        // Without an editor this is false. A call with an unchanged size skips the block and
        // leaves the earlier answer standing.
        hostResized = editor && editor->sizeWindow(windowWidth, windowHeight);
    }
    redraw();
    return true;
}

void CFrame::setCursor(int cursor) {
    backend->setCursor(cursor);
}

void CFrame::draw(CDrawContext*) {
    // The context passed in is ignored: the frame always paints its own screen picture.
    drawRect(size);
}

void CFrame::drawView(CView* view) {
    // The modal view is accepted even when it was never attached with addView.
    if (view && (isChild(view) || view == modalView)) {
        drawRect(view->getViewSize());
        present();
    }
}

void CFrame::drawRect(const CRect& rect) {
    CRect area = rect;
    // An area outside the frame ends up empty and costs nothing, which lets idle pass an empty
    // pendingRedraw.
    area.bound(size);
    if (area.isEmpty()) {
        return;
    }
    CDrawContext context(this, &screen);
    context.setClipRect(area);
    if (background) {
        background->draw(&context, size);
    } else {
        context.setFillColor(kBlackCColor);
        context.fillRect(area);
    }
    auto drawOne = [&](CView* view) {
        CRect clip = view->getViewSize();
        clip.bound(area);
        if (clip.isEmpty()) {
            return;
        }
        // Each view is clipped to its own part of the area, so it cannot paint over its
        // neighbours.
        context.setClipRect(clip);
        view->draw(&context);
        view->setDirty(false);
        if (!view->isActive()) {
            // Dimming comes after the view's own drawing and works on the window's pixels, hence
            // the conversion. It also darkens whatever shows through inside the clip.
            dimArea(screen, toWindow(clip));
        }
    };
    for (CView* view : views) {
        // The modal view is held back and drawn last, which puts it on top and keeps an attached
        // one from being drawn twice.
        if (view != modalView) {
            drawOne(view);
        }
    }
    if (modalView) {
        drawOne(modalView);
    }
    invalidScreen(area);
}

void CFrame::setBackground(CBitmap* bitmap) {
    CView::setBackground(bitmap);
    pendingRedraw = size;
}

void CFrame::setModalView(CView* view) {
    CView* old = modalView;
    modalView = view;
    if (old) {
        // The old view's area is repainted without it and the new one's with it, both at the next
        // idle. The frame takes no ownership here.
        pendingRedraw.unite(old->getViewSize());
    }
    if (view) {
        pendingRedraw.unite(view->getViewSize());
    }
}

void CFrame::setFocusView(CView* view) {
    if (view == focusView) {
        return;
    }
    CView* old = focusView;
    // The new focus is stored before either view is told, so a nested call for the same view
    // returns at once.
    focusView = view;
    if (old) {
        old->looseFocus();
    }
    if (focusView) {
        focusView->takeFocus();
    }
    backend->setKeyboardFocus(focusView != nullptr);
}

void CFrame::idle() {
    // Input is delivered first, so the drawing below shows its effects in the same pass; it may
    // also end the gesture, which is why that is tested afterwards.
    backend->processEvents(*this);
    if (gesture) {
        gestureStep([](MouseTracker& tracker, CDrawContext* context) { tracker.onIdle(context); });
    }
    CRect area = pendingRedraw;
    // Cleared before drawing, so that areas marked while views draw are kept for the next idle.
    pendingRedraw = {};
    drawRect(area);
    for (CView* view : views) {
        if (view->isDirty()) {
            drawRect(view->getViewSize());
        }
    }
    if (modalView && modalView->isDirty()) {
        drawRect(modalView->getViewSize());
    }
    present();
}

void CFrame::present() {
    CRect area = pendingScreen;
    area.bound(size);
    // Only the union of the changes since the last call is sent, and nothing at all when none is
    // pending.
    pendingScreen = {};
    if (!area.isEmpty()) {
        backend->present(screen, toWindow(area));
    }
}

std::uint32_t CFrame::getTicks() const {
    return backend->ticks();
}

std::uint32_t CFrame::getDoubleClickTime() const {
    return backend->doubleClickTime();
}

void CFrame::wait(std::uint32_t milliseconds) {
    backend->wait(milliseconds);
}

CView* CFrame::mouseTarget(const CPoint& where) const {
    if (modalView) {
        return modalView;
    }
    for (auto it = views.rbegin(); it != views.rend(); ++it) {
        if ((*it)->getMouseEnabled() && (*it)->hitTest(where)) {
            // The topmost enabled view under the pointer decides: if it is inactive the click is
            // swallowed, not passed to a view below it.
            return (*it)->isActive() ? *it : nullptr;
        }
    }
    return nullptr;
}

void CFrame::gestureStep(const std::function<void(MouseTracker&, CDrawContext*)>& step) {
    MouseTracker* active = gesture.get();
    CDrawContext context(this, &screen);
    // A raised depth tells cancelGesture and dropRetired that a tracker's code is on the call
    // stack and must not be deleted.
    ++stepDepth;
    step(*active, &context);
    --stepDepth;
    // The step may have started another gesture through track(); then `active` is in the retired
    // list and the new one must stay.
    if (gesture.get() == active && active->finished()) {
        gesture.reset();
    }
    dropRetired();
    present();
}

void CFrame::dropRetired() {
    if (stepDepth == 0) {
        retired.clear();
    }
}

MouseTracker* CFrame::track(CView* owner, int heldButtons, MouseTracker::Steps steps) {
    cancelGesture();
    if (gesture) {
        // Within a running step cancelGesture only marks the tracker finished, so it is parked
        // here until the depth is back to 0.
        retired.push_back(std::move(gesture));
    }
    gesture = std::make_unique<MouseTracker>(owner, mouseWhere, mouseBits, getTicks(), heldButtons,
                                             std::move(steps));
    MouseTracker* started = gesture.get();
    CDrawContext context(this, &screen);
    ++stepDepth;
    started->start(&context);
    --stepDepth;
    if (gesture.get() == started && started->finished()) {
        gesture.reset();
    }
    dropRetired();
    // The start step may itself have ended or replaced the gesture, and the caller then gets null.
    return gesture.get() == started ? started : nullptr;
}

void CFrame::cancelGesture() {
    if (!gesture) {
        return;
    }
    if (stepDepth > 0) {
        // Inside one of its own steps: it ends when the step returns.
        gesture->finish();
        return;
    }
    // Taken out of the member first, so getGesture() is null during the cancel step and a nested
    // cancel returns at once.
    std::unique_ptr<MouseTracker> ending = std::move(gesture);
    CDrawContext context(this, &screen);
    ++stepDepth;
    ending->cancel(&context);
    --stepDepth;
    present();
}

void CFrame::onPress(const CPoint& windowPoint, int buttons) {
    const CPoint where = fromWindow(windowPoint);
    // Recorded before dispatch because track(), called from a view's mouse(), starts its gesture
    // from this position and these buttons.
    mouseWhere = where;
    mouseBits = buttons;
    if (gesture) {
        gestureStep(
            [&](MouseTracker& tracker, CDrawContext* context) { tracker.onPress(where, buttons, context); });
        return;
    }
    CDrawContext context(this, &screen);
    CPoint point = where;
    mouse(&context, point);
    present();
}

void CFrame::onMove(const CPoint& windowPoint, int buttons) {
    const CPoint where = fromWindow(windowPoint);
    mouseWhere = where;
    mouseBits = buttons;
    // Without a gesture a move only updates the recorded pointer; no view hears of it.
    if (gesture) {
        gestureStep(
            [&](MouseTracker& tracker, CDrawContext* context) { tracker.onMove(where, buttons, context); });
    }
}

void CFrame::onRelease(const CPoint& windowPoint, int buttons) {
    const CPoint where = fromWindow(windowPoint);
    mouseWhere = where;
    mouseBits = buttons;
    if (gesture) {
        gestureStep([&](MouseTracker& tracker, CDrawContext* context) {
            tracker.onRelease(where, buttons, context);
        });
    }
}

void CFrame::mouse(CDrawContext* context, CPoint& where) {
    // A press outside the focused view ends its focus before the target is looked up, since losing
    // the focus may change the list of views.
    if (focusView && !focusView->hitTest(where)) {
        setFocusView(nullptr);
    }
    CView* target = mouseTarget(where);
    if (!target) {
        return;
    }
    // The view may be removed from the frame while it handles the press.
    target->remember();
    target->mouse(context, where);
    target->forget();
}

bool CFrame::onWheelEvent(const CPoint& windowPoint, float distance) {
    const CPoint where = fromWindow(windowPoint);
    // The wheel goes to the view under the pointer even while a gesture lasts, and leaves the
    // recorded mouse state alone.
    CView* target = mouseTarget(where);
    if (!target) {
        return false;
    }
    CDrawContext context(this, &screen);
    target->remember();
    bool handled = target->onWheel(&context, where, distance);
    target->forget();
    present();
    return handled;
}

std::int32_t CFrame::onKeyDown(CKeyCode& key) {
    if (gesture) {
        bool taken = false;
        gestureStep([&](MouseTracker& tracker, CDrawContext*) { taken = tracker.onKey(key); });
        // The gesture has the first say on a key; one it leaves goes to the focused view, and -1
        // means that nobody took it.
        if (taken) {
            return 1;
        }
    }
    if (focusView) {
        std::int32_t handled = focusView->onKeyDown(key);
        if (handled != -1) {
            present();
            return handled;
        }
    }
    return -1;
}

std::int32_t CFrame::onKeyUp(CKeyCode& key) {
    return focusView ? focusView->onKeyUp(key) : -1;
}

void CFrame::onExpose(const CRect& area) {
    // The picture still holds the content, so exposure sends it again without drawing any view.
    invalidScreen(scale.toLogicalCover(area));
    present();
}
