// SPDX-License-Identifier: GPL-2.0-or-later
// The base of a bitmap editor: it holds the editor rectangle, the frame and the plug-in, and turns the
// host's editor calls (effEditGetRect, effEditOpen, effEditClose, effEditIdle, keys, wheel) into work on the
// frame. A subclass creates its CFrame in open() and deletes it in close(). All operations CT except
// postUpdate (any thread).
#pragma once

#include "toolkit/CFrame.h"
#include "vst/AEffEditor.h"

#include <atomic>
#include <cstdint>

class AEffGUIEditor : public AEffEditor {
public:
    // Registers the editor with the plug-in, which then owns it.
    explicit AEffGUIEditor(AudioEffect* effect);
    ~AEffGUIEditor() override;

    bool getRect(ERect** rect) override;
    // Keeps the host's window; the subclass then creates its frame as a child of it.
    bool open(void* ptr) override;
    // Deletes the frame if the subclass left one.
    void close() override;
    // A posted update (update()), then the frame's idle work: input, dirty views, showing them.
    void idle() override;
    bool onKeyDown(VstKeyCode& key) override;
    bool onKeyUp(VstKeyCode& key) override;
    // Wheel steps at the pointer's position.
    bool onWheel(float distance) override;
    // A host's request to draw (part of) the window, in window pixels.
    virtual void draw(ERect* rect);
    // The window system's scale for the window changed (percent; a backend calls it from its event
    // handling, so the editor must not rebuild the window from inside). The default ignores it.
    virtual void systemScaleChanged(int) {}

    // Asks for update() on the next idle. Any thread (a parameter change may come from the audio thread).
    void postUpdate() { updateFlag.store(true, std::memory_order_release); }
    // Lets pending input and paints run while the editor loops (a mouse loop, a wait).
    void doIdleStuff();
    // Sleeps (the headless backend advances its clock instead).
    void wait(std::uint32_t milliseconds);
    // Milliseconds of the frame's clock (the tick count without a frame).
    std::uint32_t getTicks() const;

    // The host's edit gestures for parameter `index`. A control's gesture names its tag; an editor whose
    // controls stand for other parameters turns the tag into those.
    virtual void beginEdit(std::int32_t index);
    virtual void endEdit(std::int32_t index);

    CFrame* getFrame() const { return frame; }

protected:
    // What a posted update does; the default draws the views that changed.
    virtual void update();

    ERect rect{};
    CFrame* frame = nullptr;

private:
    std::atomic<bool> updateFlag{false};
    bool inIdleStuff = false;
};
