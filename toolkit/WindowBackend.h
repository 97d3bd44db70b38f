// SPDX-License-Identifier: GPL-2.0-or-later
// What a frame needs from the window system: show its pixels, deliver input as events, and show pop-up
// pictures that may reach beyond the editor's rectangle. Every position and size here is in window pixels,
// which are the editor's pixels times the frame's scale (CFrame::fromWindow). One backend per frame; every
// operation runs on the thread that drives the editor (CT).
#pragma once

#include "toolkit/CGeometry.h"
#include "toolkit/draw/Pixmap.h"

#include <cstdint>
#include <memory>

class CFrame;

namespace kuvaro {

class WindowBackend {
public:
    virtual ~WindowBackend() = default;

    // Shows `area` of the frame's screen picture.
    virtual void present(const Pixmap& screen, const CRect& area) = 0;
    // The editor window's new size.
    virtual void resize(int width, int height) = 0;
    virtual void setCursor(int cursor) = 0;
    // Delivers pending input and exposure to the frame in the order it happened (CFrame::onPress,
    // onMove, onRelease and friends, with the pointer in window pixels, which may lie outside the window
    // while a button is held or a pop-up is open). It never waits for input.
    virtual void processEvents(CFrame& frame) = 0;
    // Milliseconds on the clock that input times use.
    virtual std::uint32_t ticks() = 0;
    virtual void wait(std::uint32_t milliseconds) = 0;
    virtual std::uint32_t doubleClickTime() = 0;
    // Keyboard input goes to this window while a text field edits.
    virtual void setKeyboardFocus(bool focus) = 0;
    // A pop-up picture at `position` (window pixels) above everything; showing an id again replaces it.
    // While a pop-up is shown the editor's window gets every pointer event and key (a click outside
    // every window, Escape), in window pixels.
    virtual void showPopup(int id, const Pixmap& picture, CPoint position) = 0;
    virtual void hidePopup(int id) = 0;
    // The frame that drove this window is being deleted and another one takes the window over: nothing
    // may reach the old frame from now on, and the next processEvents names the new one.
    virtual void frameGone() {}
};

// The backend for a frame: the platform's window backend as a child of `parentWindow`, or the headless
// backend when `parentWindow` is null or no window system is available.
std::unique_ptr<WindowBackend> createWindowBackend(void* parentWindow, const CRect& size);

// The window system's scale for a window in `parentWindow`, in percent (the screen's resolution against
// 96 dots per inch); 0 when the system tells none (no window, no setting).
int systemScalePercent(void* parentWindow);

} // namespace kuvaro
