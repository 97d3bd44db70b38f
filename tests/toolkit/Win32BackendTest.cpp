// SPDX-License-Identifier: GPL-2.0-or-later
// The Win32 backend in a real window system: built for Windows and run under wine on a private Xvfb
// (scripts/windows-test.sh). The test is the host: it makes a top-level window, opens the toolkit's gallery
// in it as a child window, pumps messages and calls the editor's idle as a host's loop does, drives the
// pointer and keyboard with xdotool and takes screenshots of the X display with ImageMagick's import. Wine
// starts Linux programs by their path; on Windows proper (no wine) the tests that need them skip.
#include "toolkit/win32/Win32Backend.h"
#include "support/PixelDifference.h"
#include "support/WineDesktop.h"
#include "toolkit/COnOffButton.h"
#include "toolkit/COptionMenu.h"
#include "toolkit/CTextEdit.h"
#include "toolkit/MenuPopup.h"
#include "toolkit/headless/HeadlessBackend.h"
#include "tools/gallery/GalleryEditor.h"

#include <gtest/gtest.h>

#include <windows.h>

#include <chrono>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <iterator>
#include <string>
#include <vector>

using kuvaro::GalleryEditor;
using kuvaro::headlessBackendOf;
using kuvaro::kMenuBorder;
using kuvaro::kMenuRowHeight;
using kuvaro::kMenuSeparatorHeight;
using kuvaro::Win32Backend;
using namespace kuvaro::test;
using Picture = kuvaro::Pixmap;

namespace {

std::function<void()> idleOf(AEffGUIEditor& editor) {
    return [&editor] { editor.idle(); };
}

// EnumChildWindows passes the counter's address through LPARAM; returning TRUE keeps the
// enumeration going to the last window.
BOOL CALLBACK countWindow(HWND, LPARAM counter) {
    ++*reinterpret_cast<int*>(counter);
    return TRUE;
}

BOOL CALLBACK countPopup(HWND window, LPARAM counter) {
    char name[64] = {};
    GetClassNameA(window, name, sizeof name);
    // A prefix test: rfind with start 0 can match only at the beginning, so whatever follows
    // "KUVARO.Popup" in the class name does not matter.
    if (std::string(name).rfind("KUVARO.Popup", 0) == 0) {
        ++*reinterpret_cast<int*>(counter);
    }
    return TRUE;
}

// EnumChildWindows also descends into children of children, so the 2 expected for two open editors
// means one window per editor and nothing nested.
int childCount(HWND window) {
    int count = 0;
    EnumChildWindows(window, countWindow, reinterpret_cast<LPARAM>(&count));
    return count;
}

// The kit's pop-up windows open now.
int popupWindows() {
    int count = 0;
    EnumWindows(countPopup, reinterpret_cast<LPARAM>(&count));
    return count;
}

class Win32Host : public ::testing::Test {
protected:
    // One host window for the suite (see makeHostWindow).
    static void SetUpTestSuite() {
        // Without wine no window is made and sharedWindow stays null; SetUp then skips each test.
        if (!underWine()) {
            return;
        }
        registerTestHostClass();
        sharedWindow = makeHostWindow(535, 394);
    }
    static void TearDownTestSuite() {
        // The window goes before its class is unregistered, since Windows refuses to unregister a
        // class that still has windows.
        if (sharedWindow) {
            DestroyWindow(sharedWindow);
            sharedWindow = nullptr;
        }
        unregisterTestHostClass();
    }
    void SetUp() override {
        if (!underWine()) {
            GTEST_SKIP() << "drives the display with xdotool: runs under wine (scripts/windows-test.sh)";
        }
        if (!sharedWindow) {
            GTEST_SKIP() << "no window can be made (no display?)";
        }
        window = sharedWindow;
    }

    static HWND childOf(GalleryEditor& editor) {
        // The cast fails when the frame fell back to another backend, such as the headless one.
        // Since open also succeeds in that case, tests must check this result for null before
        // using the window.
        auto* backend = dynamic_cast<Win32Backend*>(editor.getFrame()->getBackend());
        return backend ? static_cast<HWND>(backend->windowHandle()) : nullptr;
    }

    static Picture headlessPicture(bool filterOn) {
        GalleryEditor reference(false);
        reference.open(nullptr);
        reference.filterSwitch()->setValue(filterOn ? 1.0f : 0.0f);
        reference.idle();
        return headlessBackendOf(reference.getFrame())->getScreen();
    }

    static inline HWND sharedWindow = nullptr;
    HWND window = nullptr;
};

} // namespace

TEST_F(Win32Host, ClickOnASwitchTogglesItAndTheWindowShowsWhatHeadlessDraws) {
    GalleryEditor editor(false);
    ASSERT_TRUE(editor.open(window));
    const HWND child = childOf(editor);
    ASSERT_NE(child, nullptr) << "the frame did not get the Win32 backend";
    EXPECT_EQ(GetParent(child), window);
    pumpFor(idleOf(editor), 300);

    const Picture off = headlessPicture(false);
    EXPECT_EQ(differingPixels(screenshot(idleOf(editor), child, 535, 394), off), 0);

    ASSERT_FLOAT_EQ(editor.filterSwitch()->getValue(), 0.0f);
    EXPECT_TRUE(xdotool(idleOf(editor), moveTo(onScreen(child, {142, 162})) + " click 1",
                        [&] { return editor.changes() > 0; }));
    pumpFor(idleOf(editor), 200);
    EXPECT_FLOAT_EQ(editor.filterSwitch()->getValue(), 1.0f);
    EXPECT_EQ(editor.lastTag(), 7);

    const Picture shot = screenshot(idleOf(editor), child, 535, 394);
    EXPECT_EQ(differingPixels(shot, headlessPicture(true)), 0);
    EXPECT_GT(differingPixels(shot, off), 50) << "the switch's picture changed between the states";
}

TEST_F(Win32Host, MenuPopUpReachesBeyondTheWindowAndChoosesFromThePointerState) {
    GalleryEditor editor(false);
    ASSERT_TRUE(editor.open(window));
    const HWND child = childOf(editor);
    ASSERT_NE(child, nullptr);
    pumpFor(idleOf(editor), 200);

    // The quantize menu (196, 274, 229, 291): its pop-up opens below it and "1/32", the last of its eight
    // entries, lies below the window's bottom edge (394).
    const int entryY = 291 + kMenuBorder + 7 * kMenuRowHeight + kMenuSeparatorHeight - kMenuRowHeight / 2;
    ASSERT_GT(entryY, 394);
    EXPECT_TRUE(xdotool(idleOf(editor),
                        moveTo(onScreen(child, {210, 282})) + " mousedown 1 sleep 0.1 mouseup 1 sleep 0.4 " +
                            moveTo(onScreen(child, {215, entryY})) +
                            " sleep 0.2 mousedown 1 sleep 0.1 mouseup 1",
                        [&] { return editor.changes() > 0; }));
    EXPECT_EQ(editor.lastTag(), 13);
    EXPECT_FLOAT_EQ(editor.lastValue(), 7.0f);
    EXPECT_EQ(popupWindows(), 0) << "the pop-up windows go with the choice";
}

TEST_F(Win32Host, TextFieldTakesTheKeyboardWhileItEdits) {
    GalleryEditor editor(false);
    ASSERT_TRUE(editor.open(window));
    const HWND child = childOf(editor);
    ASSERT_NE(child, nullptr);
    pumpFor(idleOf(editor), 200);
    auto* tempo = dynamic_cast<CTextEdit*>(editor.getFrame()->getViewAt({30, 224}));
    ASSERT_NE(tempo, nullptr);

    EXPECT_TRUE(xdotool(idleOf(editor), moveTo(onScreen(child, {40, 224})) + " click 1 sleep 0.3 type 98.5",
                        [&] { return tempo->isEditing() && tempo->getEditText() == "98.5"; }));
    EXPECT_EQ(GetFocus(), child);

    EXPECT_TRUE(xdotool(idleOf(editor), "key Return", [&] { return !tempo->isEditing(); }));
    EXPECT_STREQ(tempo->getTextPointer(), "98.5");
    EXPECT_EQ(editor.lastTag(), 374);
    EXPECT_NE(GetFocus(), child) << "the keyboard goes back once the field is done";
}

TEST_F(Win32Host, SizeChangeAndWaitCursorReachTheWindow) {
    GalleryEditor editor(false);
    ASSERT_TRUE(editor.open(window));
    const HWND child = childOf(editor);
    ASSERT_NE(child, nullptr);
    pumpFor(idleOf(editor), 100);
    ASSERT_TRUE(editor.getFrame()->setSize(535, 579));
    pumpFor(idleOf(editor), 100);
    RECT client{};
    GetClientRect(child, &client);
    EXPECT_EQ(client.right - client.left, 535);
    EXPECT_EQ(client.bottom - client.top, 579);

    ASSERT_TRUE(xdotool(idleOf(editor), moveTo(onScreen(child, {300, 100})), {}));
    editor.getFrame()->setCursor(kCursorWait);
    EXPECT_EQ(GetCursor(), LoadCursor(nullptr, IDC_WAIT));
    editor.getFrame()->setCursor(kCursorDefault);
    EXPECT_EQ(GetCursor(), LoadCursor(nullptr, IDC_ARROW));
}

TEST_F(Win32Host, NothingIsLeftBehindAfterClose) {
    {
        GalleryEditor first(false);
        GalleryEditor second(true);
        ASSERT_TRUE(first.open(window));
        ASSERT_TRUE(second.open(window));
        pumpFor(idleOf(first), 100);
        EXPECT_EQ(Win32Backend::registeredClasses(), 2);
        EXPECT_EQ(childCount(window), 2);
        first.close();
        EXPECT_EQ(Win32Backend::registeredClasses(), 2) << "the other editor still uses them";
        second.close();
    }
    EXPECT_EQ(childCount(window), 0);
    EXPECT_EQ(Win32Backend::registeredClasses(), 0);
    // A timer left behind would still fire into the destroyed window's procedure.
    pumpFor({}, 100);
}

TEST_F(Win32Host, HostWindowDestroyedBeforeTheEditorClosesIsSurvived) {
    HWND own = makeHostWindow(535, 394);
    ASSERT_NE(own, nullptr);
    GalleryEditor editor(false);
    ASSERT_TRUE(editor.open(own));
    pumpFor(idleOf(editor), 100);
    DestroyWindow(own);
    editor.getFrame()->redraw(); // drawing into the destroyed window
    editor.getFrame()->setCursor(kCursorWait);
    pumpFor(idleOf(editor), 100);
    editor.close();
    EXPECT_EQ(editor.getFrame(), nullptr);
    EXPECT_EQ(Win32Backend::registeredClasses(), 0);
    // A handle that is no window gives a headless frame.
    GalleryEditor orphan(false);
    ASSERT_TRUE(orphan.open(reinterpret_cast<void*>(static_cast<std::uintptr_t>(0x7ffff0))));
    EXPECT_NE(headlessBackendOf(orphan.getFrame()), nullptr);
}

TEST_F(Win32Host, AZeroLengthClickChoosesAMenuEntryAndEscapeClosesTheMenu) {
    GalleryEditor editor(false);
    ASSERT_TRUE(editor.open(window));
    const HWND child = childOf(editor);
    ASSERT_NE(child, nullptr);
    pumpFor(idleOf(editor), 200);

    // "1/4", the fourth entry of the quantize menu, taken with clicks that have no time between press and
    // release (a touchpad's tap).
    const int entryY = 291 + kMenuBorder + 4 * kMenuRowHeight + kMenuSeparatorHeight - kMenuRowHeight / 2;
    EXPECT_TRUE(xdotool(idleOf(editor),
                        moveTo(onScreen(child, {210, 282})) + " click 1 sleep 0.4 " +
                            moveTo(onScreen(child, {215, entryY})) + " sleep 0.2 click 1",
                        [&] { return editor.changes() > 0; }));
    EXPECT_EQ(editor.lastTag(), 13);
    EXPECT_FLOAT_EQ(editor.lastValue(), 4.0f);
    EXPECT_EQ(popupWindows(), 0);

    // Escape closes an open menu without a choice.
    const int before = editor.changes();
    EXPECT_TRUE(xdotool(idleOf(editor), moveTo(onScreen(child, {210, 282})) + " click 1 sleep 0.4 key Escape",
                        [&] { return popupWindows() == 0; }));
    pumpFor(idleOf(editor), 200);
    EXPECT_EQ(popupWindows(), 0);
    EXPECT_EQ(editor.changes(), before);
}

TEST_F(Win32Host, TheHostsIdleKeepsComingWhileAMenuIsHeldOpenAndAClickElsewhereClosesIt) {
    GalleryEditor editor(false);
    ASSERT_TRUE(editor.open(window));
    const HWND child = childOf(editor);
    ASSERT_NE(child, nullptr);
    pumpFor(idleOf(editor), 200);
    // The host's loop counts its idle calls that came back while the button is held on the quantize
    // menu for 0.8 s (its pop-up open) and the menu then stays open after the release.
    int idles = 0;
    const auto counted = [&] {
        editor.idle();
        ++idles;
    };
    EXPECT_TRUE(
        xdotool(counted, moveTo(onScreen(child, {210, 282})) + " mousedown 1 sleep 0.8 mouseup 1", {}));
    EXPECT_GT(idles, 20);
    EXPECT_EQ(popupWindows(), 1);
    // A click outside every window closes it unchosen.
    EXPECT_TRUE(xdotool(counted, moveTo(onScreen(child, {500, 20})) + " click 1",
                        [&] { return popupWindows() == 0; }));
    EXPECT_EQ(editor.changes(), 0);
}
