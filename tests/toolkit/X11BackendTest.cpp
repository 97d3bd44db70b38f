// SPDX-License-Identifier: GPL-2.0-or-later
// The X11 backend under a real X server (scripts/xvfb-test.sh starts one). The test is the host: it makes a
// top-level window, opens the toolkit's gallery in it as a child window, drives the pointer and keyboard
// with xdotool and pumps the editor's idle as a host's effEditIdle would.
#include "toolkit/x11/X11Backend.h"
#include "support/PixelDifference.h"
#include "toolkit/COnOffButton.h"
#include "toolkit/COptionMenu.h"
#include "toolkit/CTextEdit.h"
#include "toolkit/MenuPopup.h"
#include "toolkit/headless/HeadlessBackend.h"
#include "tools/gallery/GalleryEditor.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <functional>
#include <string>
#include <thread>

// Last: Xlib defines macros (None, Bool) and a Pixmap type of its own.
#include <X11/Xlib.h>
#include <X11/Xutil.h>

using kuvaro::GalleryEditor;
using kuvaro::headlessBackendOf;
using kuvaro::kMenuBorder;
using kuvaro::kMenuRowHeight;
using kuvaro::kMenuSeparatorHeight;
using kuvaro::X11Backend;
using kuvaro::test::differingPixels;
using Picture = kuvaro::Pixmap;

namespace {

class X11Host : public ::testing::Test {
protected:
    void SetUp() override {
        display = XOpenDisplay(nullptr);
        if (!display) {
            GTEST_SKIP() << "no X display (run through scripts/xvfb-test.sh)";
        }
        const int screen = DefaultScreen(display);
        host = XCreateSimpleWindow(display, RootWindow(display, screen), 40, 40, 535, 394, 0,
                                   BlackPixel(display, screen), BlackPixel(display, screen));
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
    static bool pump(AEffEditor& editor, int milliseconds, const std::function<bool()>& done = {}) {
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

    static Window childOf(GalleryEditor& editor) {
        auto* backend = dynamic_cast<X11Backend*>(editor.getFrame()->getBackend());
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

    Display* display = nullptr;
    Window host = 0;
};

} // namespace

TEST_F(X11Host, ClickOnASwitchTogglesItAndTheWindowShowsWhatHeadlessDraws) {
    GalleryEditor editor(nullptr, false);
    ASSERT_TRUE(editor.open(reinterpret_cast<void*>(host)));
    const Window child = childOf(editor);
    ASSERT_NE(child, 0u) << "the frame did not get the X11 backend";
    pump(editor, 300);

    GalleryEditor reference(nullptr, false);
    reference.open(nullptr);
    reference.idle();
    const Picture& expected = headlessBackendOf(reference.getFrame())->getScreen();
    EXPECT_EQ(differingPixels(screenshot(child, 535, 394), expected), 0);

    ASSERT_FLOAT_EQ(editor.filterSwitch()->getValue(), 0.0f);
    std::thread click = xdotool(moveTo(onScreen(child, {142, 162})) + " click 1");
    EXPECT_TRUE(pump(editor, 5000, [&] { return editor.changes() > 0; }));
    click.join();
    pump(editor, 200);
    EXPECT_FLOAT_EQ(editor.filterSwitch()->getValue(), 1.0f);
    EXPECT_EQ(editor.lastTag(), 7);

    reference.filterSwitch()->setValue(1.0f);
    reference.idle();
    const Picture shot = screenshot(child, 535, 394);
    EXPECT_EQ(differingPixels(shot, expected), 0);
    // The switch's picture changed between the states.
    GalleryEditor before(nullptr, false);
    before.open(nullptr);
    before.idle();
    EXPECT_GT(differingPixels(shot, headlessBackendOf(before.getFrame())->getScreen()), 50);
}

TEST_F(X11Host, MenuPopUpReachesBeyondTheWindowAndChoosesFromThePointerState) {
    GalleryEditor editor(nullptr, false);
    ASSERT_TRUE(editor.open(reinterpret_cast<void*>(host)));
    const Window child = childOf(editor);
    ASSERT_NE(child, 0u);
    pump(editor, 200);

    // The quantize menu (196, 274, 229, 291): its pop-up opens below it and "1/32", the last of its eight
    // entries, lies below the window's bottom edge (394).
    const int entryY = 291 + kMenuBorder + 7 * kMenuRowHeight + kMenuSeparatorHeight - kMenuRowHeight / 2;
    ASSERT_GT(entryY, 394);
    std::thread gesture =
        xdotool(moveTo(onScreen(child, {210, 282})) + " mousedown 1 sleep 0.1 mouseup 1 sleep 0.4 " +
                moveTo(onScreen(child, {215, entryY})) + " sleep 0.2 mousedown 1 sleep 0.1 mouseup 1");
    EXPECT_TRUE(pump(editor, 8000, [&] { return editor.changes() > 0; }));
    gesture.join();
    EXPECT_EQ(editor.lastTag(), 13);
    EXPECT_FLOAT_EQ(editor.lastValue(), 7.0f);
}

TEST_F(X11Host, TextFieldTakesTheKeyboardWhileItEdits) {
    GalleryEditor editor(nullptr, false);
    ASSERT_TRUE(editor.open(reinterpret_cast<void*>(host)));
    const Window child = childOf(editor);
    ASSERT_NE(child, 0u);
    pump(editor, 200);
    auto* tempo = dynamic_cast<CTextEdit*>(editor.getFrame()->getViewAt({30, 224}));
    ASSERT_NE(tempo, nullptr);

    std::thread typing = xdotool(moveTo(onScreen(child, {40, 224})) + " click 1 sleep 0.3 type 98.5");
    EXPECT_TRUE(pump(editor, 5000, [&] { return tempo->isEditing() && tempo->getEditText() == "98.5"; }));
    typing.join();
    int focus = 0;
    Window focused = 0;
    XGetInputFocus(display, &focused, &focus);
    EXPECT_EQ(focused, child);

    std::thread enter = xdotool("key Return");
    EXPECT_TRUE(pump(editor, 5000, [&] { return !tempo->isEditing(); }));
    enter.join();
    EXPECT_STREQ(tempo->getTextPointer(), "98.5");
    EXPECT_EQ(editor.lastTag(), 374);
}

TEST_F(X11Host, HostWindowDestroyedBeforeTheEditorClosesIsSurvived) {
    GalleryEditor editor(nullptr, false);
    ASSERT_TRUE(editor.open(reinterpret_cast<void*>(host)));
    pump(editor, 100);
    XDestroyWindow(display, host);
    XSync(display, False);
    host = XCreateSimpleWindow(display, DefaultRootWindow(display), 0, 0, 10, 10, 0, 0, 0); // for TearDown
    editor.getFrame()->redraw(); // drawing into the destroyed window
    editor.getFrame()->setCursor(kCursorWait);
    pump(editor, 100);
    editor.close();
    EXPECT_EQ(editor.getFrame(), nullptr);
    // A window id that does not exist gives a headless frame instead of an error.
    GalleryEditor orphan(nullptr, false);
    ASSERT_TRUE(orphan.open(reinterpret_cast<void*>(static_cast<std::uintptr_t>(0x7fffff0))));
    EXPECT_NE(headlessBackendOf(orphan.getFrame()), nullptr);
}

TEST_F(X11Host, TheHostsErrorHandlerIsBackOnceTheEditorsClose) {
    static int hostErrors = 0;
    const XErrorHandler hostHandler = [](Display*, XErrorEvent*) {
        ++hostErrors;
        return 0;
    };
    XErrorHandler before = XSetErrorHandler(hostHandler);
    {
        GalleryEditor editor(nullptr, false);
        ASSERT_TRUE(editor.open(reinterpret_cast<void*>(host)));
        pump(editor, 50);
        // The host's own connection still reports to the host's handler while an editor is open.
        XMapWindow(display, static_cast<Window>(0x7fffff1));
        XSync(display, False);
        EXPECT_EQ(hostErrors, 1);
        editor.close();
    }
    EXPECT_EQ(XSetErrorHandler(before), hostHandler);
}
