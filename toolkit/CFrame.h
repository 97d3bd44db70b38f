// SPDX-License-Identifier: GPL-2.0-or-later
// The editor's window: it owns the views attached to it, draws them into its screen picture in the order
// attached (later ones on top), shows the picture through its window backend, and routes input. All
// operations CT (the host's user-interface thread).
#pragma once

#include "toolkit/CView.h"
#include "toolkit/MouseTracker.h"
#include "toolkit/WindowBackend.h"
#include "toolkit/draw/DrawScale.h"

#include <cstdint>
#include <memory>
#include <vector>

class AEffGUIEditor;
class CDrawContext;

class CFrame : public CView {
public:
    // `parentWindow` is the host's window (an X11 window id on Linux); null gives an offscreen frame with a
    // scripted input source (kuvaro::HeadlessBackend). `size` is in editor pixels; the window is `scale`
    // times as large, and its pixels, input and exposure are the window's (see toWindow / fromWindow).
    CFrame(const CRect& size, void* parentWindow, AEffGUIEditor* editor,
           kuvaro::DrawScale scale = kuvaro::kUnitScale);
    // A frame on a given backend.
    CFrame(const CRect& size, std::unique_ptr<kuvaro::WindowBackend> backend, AEffGUIEditor* editor,
           kuvaro::DrawScale scale = kuvaro::kUnitScale);
    ~CFrame() override;

    // Views: the frame takes ownership of an added view. removeView(view, true) releases it; with false
    // the view is only detached and belongs to the caller again.
    bool addView(CView* view);
    bool removeView(CView* view, bool withForget = true);
    bool removeAll(bool withForget = true);
    bool isChild(const CView* view) const;
    int getNbViews() const { return static_cast<int>(views.size()); }
    CView* getView(int index) const;
    // The first attached view (in the order attached) whose hit test holds `where`, or null.
    CView* getViewAt(const CPoint& where) const;

    // Resizes the window and asks the host (through the editor's plug-in) to resize its own. False for a
    // size no window can have.
    bool setSize(int width, int height);
    // Whether the host said yes to the last change of size (hosts without the request say no).
    bool getHostResized() const { return hostResized; }
    void setCursor(int cursor);

    // Drawing: the whole frame, one view (with what lies under and over it), or an area.
    void draw(CDrawContext* context) override;
    void drawView(CView* view);
    void drawRect(const CRect& area);
    void redraw() { drawRect(size); }
    void setBackground(CBitmap* bitmap) override;

    // A modal view takes every click while set; it is drawn over all others.
    void setModalView(CView* view);
    CView* getModalView() const { return modalView; }
    // The view that gets the keys (a text field being typed in); the old one loses the focus first.
    void setFocusView(CView* view);
    CView* getFocusView() const { return focusView; }

    // Idle work: deliver input, the gesture's idle step, draw dirty views, show what changed.
    void idle();
    // Shows what was drawn since the last call.
    void present();

    // The buttons and modifiers (CButton bits) and the pointer of the latest input event.
    int getMouseButtons() const { return mouseBits; }
    void getMouseLocation(CPoint& where) const { where = mouseWhere; }
    std::uint32_t getTicks() const;
    std::uint32_t getDoubleClickTime() const;
    void wait(std::uint32_t milliseconds);

    // Input from the backend, in window pixels and in the order it happened; `buttons` are the CButton bits
    // after the event (a release gives the buttons still held). A press goes to the view under the pointer
    // unless a gesture lasts; moves and releases go to the gesture.
    void onPress(const CPoint& where, int buttons);
    void onMove(const CPoint& where, int buttons);
    void onRelease(const CPoint& where, int buttons);
    bool onWheelEvent(const CPoint& where, float distance);
    std::int32_t onKeyDown(CKeyCode& key) override;
    std::int32_t onKeyUp(CKeyCode& key) override;
    void onExpose(const CRect& area);

    // Starts a gesture of `owner` at the event being delivered (its steps then get every later event until
    // it ends); a gesture still lasting is cancelled first. The tracker, or null when the gesture ended at
    // its start (no tracked button held).
    MouseTracker* track(CView* owner, int heldButtons, MouseTracker::Steps steps);
    MouseTracker* getGesture() const { return gesture.get(); }
    // Ends the gesture now with a cancelled released step (before a window closes).
    void cancelGesture();

    // The scale the frame draws at, fixed for its life; a window at another scale is a new frame.
    kuvaro::DrawScale getScale() const { return scale; }
    // Between the window's pixels (what the backend speaks) and the editor's: a point in the window lies
    // in the editor pixel it covers.
    CPoint fromWindow(const CPoint& where) const { return scale.toLogical(where); }
    CRect toWindow(const CRect& area) const { return scale.toDevice(area); }

    AEffGUIEditor* getEditor() const { return editor; }
    kuvaro::WindowBackend* getBackend() const { return backend.get(); }
    // Deletes every view and hands the window over, for a new frame in the same window (a rebuild at
    // another scale keeps the window the host holds); the frame is only deleted afterwards.
    std::unique_ptr<kuvaro::WindowBackend> releaseBackend();
    kuvaro::Pixmap& getScreenPicture() { return screen; }
    // Marks part of the screen picture as changed, to be shown by the next present.
    void invalidScreen(const CRect& area) { pendingScreen.unite(area); }

private:
    void mouse(CDrawContext* context, CPoint& where) override;
    // The topmost mouse-enabled view under `where` (the modal view while there is one), or null.
    CView* mouseTarget(const CPoint& where) const;
    // Runs one step of the gesture with a draw context, then drops the gesture if it ended.
    void gestureStep(const std::function<void(MouseTracker&, CDrawContext*)>& step);
    // Deletes the retired gestures once no step of theirs runs any more.
    void dropRetired();
    // Ends the gesture and deletes every view.
    void dropViews();

    AEffGUIEditor* editor;
    kuvaro::DrawScale scale;
    std::unique_ptr<kuvaro::WindowBackend> backend;
    kuvaro::Pixmap screen; // in window pixels
    CRect pendingScreen;
    CRect pendingRedraw;
    std::vector<CView*> views;
    CView* modalView = nullptr;
    CView* focusView = nullptr;
    std::unique_ptr<MouseTracker> gesture;
    // Gestures replaced or cancelled while one of their steps runs, deleted after it.
    std::vector<std::unique_ptr<MouseTracker>> retired;
    int stepDepth = 0;
    CPoint mouseWhere;
    int mouseBits = 0;
    bool hostResized = false;
};
