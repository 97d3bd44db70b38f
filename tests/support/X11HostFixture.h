// SPDX-License-Identifier: GPL-2.0-or-later
// A host's top-level X11 window for an editor to open into as a child, on the display scripts/xvfb-test.sh
// starts: idle calls as a host makes them, screen points of the editor's window, xdotool gestures in the
// background while the editor idles, and screenshots of the editor's window. A test without a display skips.
#pragma once

#include "support/PixelDifference.h"
#include "toolkit/AEffGUIEditor.h"
#include "toolkit/x11/X11Backend.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <functional>
#include <string>
#include <thread>

// Last: Xlib defines macros (None, Bool) and a Pixmap type of its own.
#include <X11/Xlib.h>
#include <X11/Xutil.h>

using Picture = kuvaro::Pixmap;
using kuvaro::test::differingPixels;

class X11Host : public ::testing::Test {
protected:
    // The host window's height: the editor's collapsed window unless a test needs the expanded one.
    explicit X11Host(int height = 394) : hostHeight(height) {}

    void SetUp() override {
        display = XOpenDisplay(nullptr);
        if (!display) {
            GTEST_SKIP() << "no X display (run through scripts/xvfb-test.sh)";
        }
        const int screen = DefaultScreen(display);
        host = XCreateSimpleWindow(display, RootWindow(display, screen), 40, 40, 535,
                                   static_cast<unsigned>(hostHeight), 0, BlackPixel(display, screen),
                                   BlackPixel(display, screen));
        XSelectInput(display, host, StructureNotifyMask);
        XMapWindow(display, host);
        XEvent event{};
        do {
            XNextEvent(display, &event);
        } while (event.type != MapNotify);
    }
    void TearDown() override {
        if (display) {
            XDestroyWindow(display, host);
            XCloseDisplay(display);
        }
    }

    // Idle calls, as a host makes them, until `done` holds or the time is up.
    static bool pump(AEffGUIEditor& editor, int milliseconds, const std::function<bool()>& done = {}) {
        const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(milliseconds);
        while (std::chrono::steady_clock::now() < end) {
            editor.idle();
            if (done && done()) {
                return true;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
        return !done;
    }

    static Window childOf(AEffGUIEditor& editor) {
        auto* backend = dynamic_cast<kuvaro::X11Backend*>(editor.getFrame()->getBackend());
        return backend ? backend->windowId() : 0;
    }

    // Root coordinates of a point of the editor's window.
    CPoint onScreen(Window child, CPoint p) const {
        int x = 0;
        int y = 0;
        Window unused = 0;
        XTranslateCoordinates(display, child, DefaultRootWindow(display), p.x, p.y, &x, &y, &unused);
        return {x, y};
    }

    // xdotool, in the background while the editor keeps idling. The command holds only numbers and
    // fixed words.
    static std::thread xdotool(const std::string& arguments) {
        return std::thread([arguments] {
            const std::string command = "xdotool " + arguments;
            EXPECT_EQ(std::system(command.c_str()), 0) << command;
        });
    }
    static std::string moveTo(CPoint p) {
        return "mousemove " + std::to_string(p.x) + " " + std::to_string(p.y);
    }

    Picture screenshot(Window child, int width, int height) const {
        XSync(display, False);
        XImage* image = XGetImage(display, child, 0, 0, static_cast<unsigned>(width),
                                  static_cast<unsigned>(height), AllPlanes, ZPixmap);
        Picture picture(width, height);
        if (!image) {
            return picture;
        }
        for (int y = 0; y < height; ++y) {
            for (int x = 0; x < width; ++x) {
                picture.row(y)[x] = 0xFF000000u | (XGetPixel(image, x, y) & 0xFFFFFFu);
            }
        }
        XDestroyImage(image);
        return picture;
    }

    int hostHeight;
    Display* display = nullptr;
    Window host = 0;
};
