// SPDX-License-Identifier: GPL-2.0-or-later
#include "host/validator/EditorWindow.h"

#include <dlfcn.h>

namespace kuvaro::host {

// Xlib's functions as pointers filled in at run time, with the display passed as an untyped
// pointer and window ids as unsigned long. The cast in bind() checks nothing, so each signature
// here must match the real function's.
struct EditorWindow::Xlib {
    void* library = nullptr;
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

    template <typename F> bool bind(F& function, const char* name) {
        function = reinterpret_cast<F>(::dlsym(library, name));
        return function != nullptr;
    }
};

EditorWindow::EditorWindow(const std::string& display) {
    // Allocated before anything can fail, because the destructor reads it even after an early
    // return.
    xlib_ = new Xlib;
    xlib_->library = ::dlopen("libX11.so.6", RTLD_NOW | RTLD_LOCAL);
    if (!xlib_->library) {
        error_ = "libX11.so.6 cannot be loaded";
        return;
    }
    Xlib& x = *xlib_;
    // Stops at the first name that is not found, before any of the pointers is called.
    if (!x.bind(x.openDisplay, "XOpenDisplay") || !x.bind(x.defaultScreen, "XDefaultScreen") ||
        !x.bind(x.rootWindow, "XRootWindow") || !x.bind(x.createSimpleWindow, "XCreateSimpleWindow") ||
        !x.bind(x.mapWindow, "XMapWindow") || !x.bind(x.flush, "XFlush") || !x.bind(x.pending, "XPending") ||
        !x.bind(x.nextEvent, "XNextEvent") || !x.bind(x.destroyWindow, "XDestroyWindow") ||
        !x.bind(x.closeDisplay, "XCloseDisplay")) {
        error_ = "libX11 lacks a function the host needs";
        return;
    }
    display_ = x.openDisplay(display.c_str());
    if (!display_) {
        error_ = "the display does not answer";
        return;
    }
    window_ = x.createSimpleWindow(display_, x.rootWindow(display_, x.defaultScreen(display_)), 0, 0, 600,
                                   600, 0, 0, 0);
    x.mapWindow(display_, window_);
    // Creating and mapping are only queued requests; the flush sends them to the server now.
    x.flush(display_);
}

// The order matters: the window goes while its connection is open, and the library is unloaded
// last because both calls run code inside it.
EditorWindow::~EditorWindow() {
    if (display_) {
        if (window_) {
            xlib_->destroyWindow(display_, window_);
        }
        xlib_->closeDisplay(display_);
    }
    if (xlib_->library) {
        ::dlclose(xlib_->library);
    }
    delete xlib_;
}

void EditorWindow::pump() {
    if (!display_) {
        return;
    }
    // An XEvent is a union of 24 longs.
    long event[24];
    // XNextEvent blocks on an empty queue, so it is called only while events are pending. The
    // events are read and discarded, which keeps the queue from growing.
    while (xlib_->pending(display_) > 0) {
        xlib_->nextEvent(display_, event);
    }
}

} // namespace kuvaro::host
