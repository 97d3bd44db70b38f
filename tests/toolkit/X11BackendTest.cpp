// SPDX-License-Identifier: GPL-2.0-or-later
// The X11 backend under a real X server (scripts/xvfb-test.sh starts one). The test is the host: it makes a
// top-level window, opens the toolkit's gallery in it as a child window, drives the pointer and keyboard
// with xdotool and pumps the editor's idle as a host's effEditIdle would.
#include "support/X11HostFixture.h"
#include "toolkit/COnOffButton.h"
#include "toolkit/COptionMenu.h"
#include "toolkit/CTextEdit.h"
#include "toolkit/MenuPopup.h"
#include "toolkit/headless/HeadlessBackend.h"
#include "tools/gallery/GalleryEditor.h"

using kuvaro::GalleryEditor;
using kuvaro::headlessBackendOf;
using kuvaro::kMenuBorder;
using kuvaro::kMenuRowHeight;
using kuvaro::kMenuSeparatorHeight;

TEST_F(X11Host, ClickOnASwitchTogglesItAndTheWindowShowsWhatHeadlessDraws) {
    GalleryEditor editor(false);
    ASSERT_TRUE(editor.open(reinterpret_cast<void*>(host)));
    const Window child = childOf(editor);
    ASSERT_NE(child, 0u) << "the frame did not get the X11 backend";
    pump(editor, 300);

    GalleryEditor reference(false);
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
    GalleryEditor before(false);
    before.open(nullptr);
    before.idle();
    EXPECT_GT(differingPixels(shot, headlessBackendOf(before.getFrame())->getScreen()), 50);
}

TEST_F(X11Host, MenuPopUpReachesBeyondTheWindowAndChoosesFromThePointerState) {
    GalleryEditor editor(false);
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
    GalleryEditor editor(false);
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
    GalleryEditor editor(false);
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
    GalleryEditor orphan(false);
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
        GalleryEditor editor(false);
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
