// SPDX-License-Identifier: GPL-2.0-or-later
// A top-level window for a plug-in's editor to open into, as a host provides one: an X11 window on Linux
// (Xlib is loaded at run time, so the host needs no X libraries unless an editor is opened), a Win32 window
// on Windows. Host thread only.
// Threads: CT, the thread that opens the editor, as a host's user-interface thread.
#pragma once

#include <string>

namespace kuvaro::host {

class EditorWindow {
public:
    // `display` names the X display; Windows has only its own.
    explicit EditorWindow(const std::string& display);
    ~EditorWindow();
    EditorWindow(const EditorWindow&) = delete;
    EditorWindow& operator=(const EditorWindow&) = delete;

    bool valid() const { return handle_ != nullptr; }
    const std::string& error() const { return error_; }
    // What effEditOpen gets: the X window id, or the HWND.
    void* handle() const { return handle_; }
    // Handles pending events, as a host's loop does between idle calls.
    void pump();

private:
    struct System;
    System* system_ = nullptr;
    void* handle_ = nullptr;
    std::string error_;
};

} // namespace kuvaro::host
