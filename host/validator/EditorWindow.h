// SPDX-License-Identifier: GPL-2.0-or-later
// A top-level X11 window for a plug-in's editor to open into, as a host provides one. Xlib is loaded at run
// time, so the host needs no X libraries unless an editor is opened.
#pragma once

#include <string>

namespace kuvaro::host {

class EditorWindow {
public:
    explicit EditorWindow(const std::string& display);
    ~EditorWindow();
    EditorWindow(const EditorWindow&) = delete;
    EditorWindow& operator=(const EditorWindow&) = delete;

    bool valid() const { return window_ != 0; }
    const std::string& error() const { return error_; }
    unsigned long handle() const { return window_; } // the X window id, passed with effEditOpen
    void pump();                                     // handles pending events

private:
    struct Xlib;
    Xlib* xlib_ = nullptr;
    void* display_ = nullptr;
    unsigned long window_ = 0;
    std::string error_;
};

} // namespace kuvaro::host
