// SPDX-License-Identifier: GPL-2.0-or-later
// The base of a bitmap editor: it holds the editor rectangle and the frame, and turns what the window's
// owner asks (open on a parent window, close, idle, keys, wheel) into work on the frame. It knows no plug-in
// format: the owner (a plug-in format's adapter, a tool) calls these, and a subclass connects the window to
// the host (sizeWindow, the edit gestures). A subclass creates its CFrame in open() and deletes it in
// close(). All operations CT except postUpdate (any thread).
#pragma once

#include "toolkit/CFrame.h"
#include "toolkit/CGeometry.h"
#include "toolkit/KitTypes.h"

#include <atomic>
#include <cstdint>

class AEffGUIEditor {
public:
    AEffGUIEditor() = default;
    virtual ~AEffGUIEditor();
    AEffGUIEditor(const AEffGUIEditor&) = delete;
    AEffGUIEditor& operator=(const AEffGUIEditor&) = delete;

    // The window's rectangle: its size in pixels, at (0, 0).
    const CRect& getRect() const { return rect; }
    // Keeps the parent window (a native window handle: an X11 window id, an HWND; null for none); the
    // subclass then creates its frame as a child of it.
    virtual bool open(void* parentWindow);
    // Deletes the frame if the subclass left one.
    virtual void close();
    bool isOpen() const { return systemWindow != nullptr; }
    void* getSystemWindow() const { return systemWindow; }
    // A posted update (update()), then the frame's idle work: input, dirty views, showing them.
    virtual void idle();
    virtual bool onKeyDown(CKeyCode& key);
    virtual bool onKeyUp(CKeyCode& key);
    // Wheel steps at the pointer's position.
    virtual bool onWheel(float distance);
    // A request to draw (part of) the window, in window pixels; null for all of it.
    virtual void draw(const CRect* area);
    // The window system's scale for the window changed (percent; a backend calls it from its event
    // handling, so the editor must not rebuild the window from inside). The default ignores it.
    virtual void systemScaleChanged(int) {}

    // Asks for update() on the next idle. Any thread (a parameter change may come from the audio thread).
    void postUpdate() { updateFlag.store(true, std::memory_order_release); }
    // Sleeps (the headless backend advances its clock instead).
    void wait(std::uint32_t milliseconds);
    // Milliseconds of the frame's clock (the tick count without a frame).
    std::uint32_t getTicks() const;

    // The host's edit gestures for parameter `index`; nothing here. A control's gesture names its tag; an
    // editor whose controls stand for other parameters turns the tag into those, and tells its host.
    virtual void beginEdit(std::int32_t index);
    virtual void endEdit(std::int32_t index);
    // The frame became width x height pixels: asks the host to resize the window around it; true when it
    // did. Here no host is asked.
    virtual bool sizeWindow(int width, int height);

    CFrame* getFrame() const { return frame; }

protected:
    // What a posted update does; the default draws the views that changed.
    virtual void update();

    CRect rect;
    CFrame* frame = nullptr;
    void* systemWindow = nullptr;

private:
    std::atomic<bool> updateFlag{false};
    bool inIdle = false;
};
