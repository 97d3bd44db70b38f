// SPDX-License-Identifier: GPL-2.0-or-later
#include "host/validator/EditorWindow.h"

#include <dlfcn.h>

namespace kuvaro::host {

// Gives the host a 600 by 600 X11 window through a libX11 that is loaded at run time, so the
// program itself need not link to it. The constructor loads the library, binds its functions,
// opens the display and creates the window, and stops at the first failure with a text in error_.
// The destructor undoes only the steps that were reached, and pump() throws away waiting events.
struct EditorWindow::System {
    void* library = nullptr;
    void* display = nullptr;
    unsigned long window = 0;
    void* (*openDisplay)(const char*) = nullptr;
    int (*defaultScreen)(void*) = nullptr;
    unsigned long (*rootWindow)(void*, int) = nullptr;
    unsigned long (*createSimpleWindow)(void*, unsigned long, int, int, unsigned, unsigned, unsigned,
                                        unsigned long, unsigned long) = nullptr;
    int (*mapWindow)(void*, unsigned long) = nullptr;
    int (*flush)(void*) = nullptr;
    int (*pending)(void*) = nullptr;
    int (*nextEvent)(void*, void*) = nullptr;
    int (*destroyWindow)(void*, unsigned long) = nullptr;
    int (*closeDisplay)(void*) = nullptr;

    // The cast gives the symbol whatever signature the member has, so each member declared above
    // must match libX11's own function.
    template <typename F> bool bind(F& function, const char* name) {
        function = reinterpret_cast<F>(::dlsym(library, name));
        return function != nullptr;
    }
};

EditorWindow::EditorWindow(const std::string& display) {
    system_ = new System;
    system_->library = ::dlopen("libX11.so.6", RTLD_NOW | RTLD_LOCAL);
    if (!system_->library) {
        error_ = "libX11.so.6 cannot be loaded";
        return;
    }
    System& x = *system_;
    // Stops at the first missing function. The display is then still null, which keeps pump() and
    // the destructor from calling an unbound pointer.
    if (!x.bind(x.openDisplay, "XOpenDisplay") || !x.bind(x.defaultScreen, "XDefaultScreen") ||
        !x.bind(x.rootWindow, "XRootWindow") || !x.bind(x.createSimpleWindow, "XCreateSimpleWindow") ||
        !x.bind(x.mapWindow, "XMapWindow") || !x.bind(x.flush, "XFlush") || !x.bind(x.pending, "XPending") ||
        !x.bind(x.nextEvent, "XNextEvent") || !x.bind(x.destroyWindow, "XDestroyWindow") ||
        !x.bind(x.closeDisplay, "XCloseDisplay")) {
        error_ = "libX11 lacks a function the host needs";
        return;
    }
    x.display = x.openDisplay(display.c_str());
    if (!x.display) {
        error_ = "the display does not answer";
        return;
    }
    x.window = x.createSimpleWindow(x.display, x.rootWindow(x.display, x.defaultScreen(x.display)), 0, 0, 600,
                                    600, 0, 0, 0);
    x.mapWindow(x.display, x.window);
    // Xlib only queues requests; without the flush the window might not appear until a later call.
    x.flush(x.display);
    // The handle is the window's X id stored in a pointer, not an address to follow.
    handle_ = reinterpret_cast<void*>(x.window);
}

EditorWindow::~EditorWindow() {
    System& x = *system_;
    if (x.display) {
        if (x.window) {
            x.destroyWindow(x.display, x.window);
        }
        // Must come before the library is unloaded, since the function lives in it.
        x.closeDisplay(x.display);
    }
    if (x.library) {
        ::dlclose(x.library);
    }
    delete system_;
}

void EditorWindow::pump() {
    System& x = *system_;
    if (!x.display) {
        return;
    }
    // An XEvent is a union of 24 longs.
    long event[24];
    // XNextEvent blocks on an empty queue, so it is called only while an event is waiting.
    while (x.pending(x.display) > 0) {
        x.nextEvent(x.display, event);
    }
}

} // namespace kuvaro::host
