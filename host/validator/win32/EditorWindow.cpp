// SPDX-License-Identifier: GPL-2.0-or-later
#include "host/validator/EditorWindow.h"

#include <windows.h>

namespace kuvaro::host {

namespace {

// Gives the validator a plain top-level window, shown from construction until the object is
// destroyed. The constructor registers a window class, then creates and shows the window; the
// first step that fails puts its reason in error_ and returns before handle_ is assigned. Queued
// messages are handled when pump runs on the thread that created the window.
constexpr const char* kClassName = "KUVARO.ValidatorHost";

LRESULT CALLBACK hostProcedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    return DefWindowProcA(window, message, wParam, lParam);
}

} // namespace

struct EditorWindow::System {
    HINSTANCE instance = nullptr;
    bool registered = false;
    HWND window = nullptr;
};

EditorWindow::EditorWindow(const std::string&) {
    system_ = new System;
    System& w = *system_;
    w.instance = GetModuleHandleA(nullptr);
    WNDCLASSEXA host{};
    host.cbSize = sizeof host;
    host.lpfnWndProc = hostProcedure;
    host.hInstance = w.instance;
    host.hCursor = LoadCursor(nullptr, IDC_ARROW);
    host.lpszClassName = kClassName;
    w.registered = RegisterClassExA(&host) != 0;
    if (!w.registered) {
        error_ = "cannot register a window class (error " + std::to_string(GetLastError()) + ")";
        return;
    }
    w.window = CreateWindowExA(0, kClassName, "kuvaro-host", WS_OVERLAPPEDWINDOW, 0, 0, 600, 600, nullptr,
                               nullptr, w.instance, nullptr);
    if (!w.window) {
        error_ = "cannot create a window (error " + std::to_string(GetLastError()) + ")";
        return;
    }
    // Shows the window without taking the focus from what the user is working in.
    ShowWindow(w.window, SW_SHOWNOACTIVATE);
    handle_ = w.window;
}

EditorWindow::~EditorWindow() {
    System& w = *system_;
    // The window goes first: a class cannot be unregistered while a window of it exists.
    if (w.window) {
        DestroyWindow(w.window);
    }
    if (w.registered) {
        UnregisterClassA(kClassName, w.instance);
    }
    delete system_;
}

void EditorWindow::pump() {
    MSG message;
    // Returns once the queue is empty instead of waiting for the next message.
    while (PeekMessageA(&message, nullptr, 0, 0, PM_REMOVE)) {
        TranslateMessage(&message);
        DispatchMessageA(&message);
    }
}

} // namespace kuvaro::host
