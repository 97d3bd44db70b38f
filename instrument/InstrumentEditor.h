// SPDX-License-Identifier: GPL-2.0-or-later
// The instrument's editor as the instrument sees it: a window on a native parent window that the format's
// adapter opens, idles, sizes and closes through the instrument. The editor itself (editor/OSEditor) builds
// on the instrument; the instrument holds it only through this interface and gets it from the factory its
// adapter hands in, so that the instrument's library needs no GUI.
//
// Threads: CT, the user-interface thread that opens the window, except parameterChanged and setWaitCursor
// (any thread; they touch the window only on the thread it runs on).
#pragma once

#include <cstdint>

namespace kuvaro {

class Instrument;

class InstrumentEditor {
public:
    virtual ~InstrumentEditor() = default;

    // The window's size in pixels now (it changes when the editor expands or collapses).
    virtual void windowSize(int& width, int& height) const = 0;
    // The window as a child of `parentWindow`: an X11 window id on Linux, an HWND on Windows; null gives a
    // frame without a window. A second open first closes the window it has.
    virtual bool openWindow(void* parentWindow) = 0;
    virtual void closeWindow() = 0;
    virtual bool windowOpen() const = 0;
    // The idle cycle: input, redraws, what playback shows. The host calls it regularly while the window is
    // open.
    virtual void idleWindow() = 0;
    // Wheel steps at the pointer's position; true when a view took them.
    virtual bool wheel(float distance) = 0;

    // Any thread (a program change re-applies values on the audio thread): a parameter's value changed.
    virtual void parameterChanged(std::int32_t index, float value) = 0;
    // Any thread: the wait cursor (1) around sample loading, the normal one (0) after.
    virtual void setWaitCursor(int kind) = 0;
    // Any thread: the host's scale for the window (1.0 is 100 %), from whatever the format tells (a VST 2
    // vendor-specific call, LV2's ui:scaleFactor). An open window follows on its own thread.
    virtual void setScale(double factor) = 0;
};

// Makes the editor of `instrument` (CT, in the instrument's constructor); null when it cannot be had.
using InstrumentEditorFactory = InstrumentEditor* (*)(Instrument& instrument);

} // namespace kuvaro
