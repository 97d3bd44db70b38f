// SPDX-License-Identifier: GPL-2.0-or-later
// The Win32 backend in a real window system: built for Windows and run under wine on a private Xvfb
// (scripts/windows-test.sh). The test is the host: it makes a top-level window, opens the toolkit's gallery
// in it as a child window, pumps messages and calls the editor's idle as a host's loop does, drives the
// pointer and keyboard with xdotool and takes screenshots of the X display with ImageMagick's import. Wine
// starts Linux programs by their path; on Windows proper (no wine) the tests that need them skip.
#include "toolkit/win32/Win32Backend.h"
#include "support/PixelDifference.h"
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
using kuvaro::test::differingPixels;
using Picture = kuvaro::Pixmap;

namespace {

bool underWine() {
    HMODULE ntdll = GetModuleHandleA("ntdll.dll");
    return ntdll && GetProcAddress(ntdll, "wine_get_version");
}

std::string testFolder() {
    const char* folder = std::getenv("KUVARO_TEST_TMP");
    return folder && *folder ? folder : "/tmp";
}

// A Linux program started from inside wine, which runs it natively. Wine cannot wait for such a process, so
// a shell writes the program's exit status to a file when it is done. `command` holds no double quotes.
class LinuxProgram {
public:
    explicit LinuxProgram(const std::string& command) {
        static int serial = 0;
        status_ = testFolder() + "/linux-program-" + std::to_string(GetCurrentProcessId()) + "-" +
                  std::to_string(++serial) + ".status";
        DeleteFileA(("Z:" + status_).c_str());
        std::string line = "/bin/sh -c \"" + command + "; echo $? > " + status_ + ".part && mv " + status_ +
                           ".part " + status_ + "\"";
        STARTUPINFOA startup{};
        startup.cb = sizeof startup;
        // What wine returns in the process information of a Linux process is no handle of ours: not closed.
        PROCESS_INFORMATION process{};
        started_ = CreateProcessA("Z:\\bin\\sh", line.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr,
                                  &startup, &process) != 0;
    }
    ~LinuxProgram() { DeleteFileA(("Z:" + status_).c_str()); }
    LinuxProgram(const LinuxProgram&) = delete;
    LinuxProgram& operator=(const LinuxProgram&) = delete;

    bool started() const { return started_; }
    bool finished() const {
        return !started_ || GetFileAttributesA(("Z:" + status_).c_str()) != INVALID_FILE_ATTRIBUTES;
    }
    int exitCode() const {
        std::ifstream in("Z:" + status_);
        int code = -1;
        in >> code;
        return code;
    }

private:
    std::string status_;
    bool started_ = false;
};

LRESULT CALLBACK hostProcedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    return DefWindowProcA(window, message, wParam, lParam);
}

BOOL CALLBACK countWindow(HWND, LPARAM counter) {
    ++*reinterpret_cast<int*>(counter);
    return TRUE;
}

BOOL CALLBACK countPopup(HWND window, LPARAM counter) {
    char name[64] = {};
    GetClassNameA(window, name, sizeof name);
    if (std::string(name).rfind("KUVARO.Popup", 0) == 0) {
        ++*reinterpret_cast<int*>(counter);
    }
    return TRUE;
}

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
    // One host window for the suite: wine waits two seconds for a window manager to withdraw each top-level
    // window destroyed, and none runs on the test's display.
    static void SetUpTestSuite() {
        if (!underWine()) {
            return;
        }
        WNDCLASSEXA host{};
        host.cbSize = sizeof host;
        host.lpfnWndProc = hostProcedure;
        host.hInstance = GetModuleHandleA(nullptr);
        host.hbrBackground = static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH));
        host.lpszClassName = "KUVARO.TestHost";
        RegisterClassExA(&host);
        sharedWindow = makeHostWindow();
    }
    static void TearDownTestSuite() {
        if (sharedWindow) {
            DestroyWindow(sharedWindow);
            sharedWindow = nullptr;
        }
        UnregisterClassA("KUVARO.TestHost", GetModuleHandleA(nullptr));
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

    static HWND makeHostWindow() {
        HWND made = CreateWindowExA(0, "KUVARO.TestHost", "host", WS_OVERLAPPEDWINDOW, 40, 40, 535, 394,
                                    nullptr, nullptr, GetModuleHandleA(nullptr), nullptr);
        if (made) {
            RECT client{};
            GetClientRect(made, &client);
            SetWindowPos(made, nullptr, 0, 0, 535 + (535 - client.right), 394 + (394 - client.bottom),
                         SWP_NOMOVE | SWP_NOZORDER);
            ShowWindow(made, SW_SHOW);
            pumpFor(nullptr, 300);
        }
        return made;
    }

    // The host's message loop with an effEditIdle every few milliseconds, until `done` holds or the time is
    // up.
    static bool pumpFor(AEffEditor* editor, int milliseconds, const std::function<bool()>& done = {}) {
        const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(milliseconds);
        while (std::chrono::steady_clock::now() < end) {
            MSG message;
            while (PeekMessageA(&message, nullptr, 0, 0, PM_REMOVE)) {
                TranslateMessage(&message);
                DispatchMessageA(&message);
            }
            if (editor) {
                editor->idle();
            }
            if (done && done()) {
                return true;
            }
            Sleep(5);
        }
        return !done;
    }

    static HWND childOf(GalleryEditor& editor) {
        auto* backend = dynamic_cast<Win32Backend*>(editor.getFrame()->getBackend());
        return backend ? static_cast<HWND>(backend->windowHandle()) : nullptr;
    }

    static CPoint onScreen(HWND child, CPoint p) {
        POINT point{p.x, p.y};
        ClientToScreen(child, &point);
        return {point.x, point.y};
    }

    // xdotool with the editor idling meanwhile; true when it ran and succeeded.
    static bool xdotool(AEffEditor& editor, const std::string& arguments, const std::function<bool()>& done) {
        LinuxProgram tool("xdotool " + arguments);
        if (!tool.started()) {
            return false;
        }
        const bool reached = pumpFor(&editor, 8000, [&] { return tool.finished() && (!done || done()); });
        return reached && tool.exitCode() == 0;
    }
    static std::string moveTo(CPoint p) {
        return "mousemove " + std::to_string(p.x) + " " + std::to_string(p.y);
    }

    // The X display's pixels of the child window, as the user sees them.
    static Picture screenshot(AEffEditor& editor, HWND child, int width, int height) {
        Picture picture(width, height);
        const std::string file = testFolder() + "/win32-screenshot.rgb";
        const CPoint at = onScreen(child, {0, 0});
        const std::string crop = std::to_string(width) + "x" + std::to_string(height) + "+" +
                                 std::to_string(at.x) + "+" + std::to_string(at.y);
        LinuxProgram import("import -window root -crop " + crop + " -depth 8 rgb:" + file);
        pumpFor(&editor, 10000, [&] { return import.finished(); });
        std::ifstream in("Z:" + file, std::ios::binary);
        const std::vector<unsigned char> bytes((std::istreambuf_iterator<char>(in)),
                                               std::istreambuf_iterator<char>());
        if (bytes.size() != static_cast<std::size_t>(width) * static_cast<std::size_t>(height) * 3) {
            return picture;
        }
        for (int y = 0; y < height; ++y) {
            for (int x = 0; x < width; ++x) {
                const unsigned char* p = &bytes[(static_cast<std::size_t>(y) * width + x) * 3];
                picture.row(y)[x] = 0xFF000000u | (p[0] << 16) | (p[1] << 8) | p[2];
            }
        }
        return picture;
    }

    static Picture headlessPicture(bool filterOn) {
        GalleryEditor reference(nullptr, false);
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
    GalleryEditor editor(nullptr, false);
    ASSERT_TRUE(editor.open(window));
    const HWND child = childOf(editor);
    ASSERT_NE(child, nullptr) << "the frame did not get the Win32 backend";
    EXPECT_EQ(GetParent(child), window);
    pumpFor(&editor, 300);

    const Picture off = headlessPicture(false);
    EXPECT_EQ(differingPixels(screenshot(editor, child, 535, 394), off), 0);

    ASSERT_FLOAT_EQ(editor.filterSwitch()->getValue(), 0.0f);
    EXPECT_TRUE(xdotool(editor, moveTo(onScreen(child, {142, 162})) + " click 1",
                        [&] { return editor.changes() > 0; }));
    pumpFor(&editor, 200);
    EXPECT_FLOAT_EQ(editor.filterSwitch()->getValue(), 1.0f);
    EXPECT_EQ(editor.lastTag(), 7);

    const Picture shot = screenshot(editor, child, 535, 394);
    EXPECT_EQ(differingPixels(shot, headlessPicture(true)), 0);
    EXPECT_GT(differingPixels(shot, off), 50) << "the switch's picture changed between the states";
}

TEST_F(Win32Host, MenuPopUpReachesBeyondTheWindowAndChoosesFromThePointerState) {
    GalleryEditor editor(nullptr, false);
    ASSERT_TRUE(editor.open(window));
    const HWND child = childOf(editor);
    ASSERT_NE(child, nullptr);
    pumpFor(&editor, 200);

    // The quantize menu (196, 274, 229, 291): its pop-up opens below it and "1/32", the last of its eight
    // entries, lies below the window's bottom edge (394).
    const int entryY = 291 + kMenuBorder + 7 * kMenuRowHeight + kMenuSeparatorHeight - kMenuRowHeight / 2;
    ASSERT_GT(entryY, 394);
    EXPECT_TRUE(xdotool(editor,
                        moveTo(onScreen(child, {210, 282})) + " mousedown 1 sleep 0.1 mouseup 1 sleep 0.4 " +
                            moveTo(onScreen(child, {215, entryY})) +
                            " sleep 0.2 mousedown 1 sleep 0.1 mouseup 1",
                        [&] { return editor.changes() > 0; }));
    EXPECT_EQ(editor.lastTag(), 13);
    EXPECT_FLOAT_EQ(editor.lastValue(), 7.0f);
    EXPECT_EQ(popupWindows(), 0) << "the pop-up windows go with the choice";
}

TEST_F(Win32Host, TextFieldTakesTheKeyboardWhileItEdits) {
    GalleryEditor editor(nullptr, false);
    ASSERT_TRUE(editor.open(window));
    const HWND child = childOf(editor);
    ASSERT_NE(child, nullptr);
    pumpFor(&editor, 200);
    auto* tempo = dynamic_cast<CTextEdit*>(editor.getFrame()->getViewAt({30, 224}));
    ASSERT_NE(tempo, nullptr);

    EXPECT_TRUE(xdotool(editor, moveTo(onScreen(child, {40, 224})) + " click 1 sleep 0.3 type 98.5",
                        [&] { return tempo->isEditing() && tempo->getEditText() == "98.5"; }));
    EXPECT_EQ(GetFocus(), child);

    EXPECT_TRUE(xdotool(editor, "key Return", [&] { return !tempo->isEditing(); }));
    EXPECT_STREQ(tempo->getTextPointer(), "98.5");
    EXPECT_EQ(editor.lastTag(), 374);
    EXPECT_NE(GetFocus(), child) << "the keyboard goes back once the field is done";
}

TEST_F(Win32Host, SizeChangeAndWaitCursorReachTheWindow) {
    GalleryEditor editor(nullptr, false);
    ASSERT_TRUE(editor.open(window));
    const HWND child = childOf(editor);
    ASSERT_NE(child, nullptr);
    pumpFor(&editor, 100);
    ASSERT_TRUE(editor.getFrame()->setSize(535, 579));
    pumpFor(&editor, 100);
    RECT client{};
    GetClientRect(child, &client);
    EXPECT_EQ(client.right - client.left, 535);
    EXPECT_EQ(client.bottom - client.top, 579);

    ASSERT_TRUE(xdotool(editor, moveTo(onScreen(child, {300, 100})), {}));
    editor.getFrame()->setCursor(kCursorWait);
    EXPECT_EQ(GetCursor(), LoadCursor(nullptr, IDC_WAIT));
    editor.getFrame()->setCursor(kCursorDefault);
    EXPECT_EQ(GetCursor(), LoadCursor(nullptr, IDC_ARROW));
}

TEST_F(Win32Host, NothingIsLeftBehindAfterClose) {
    {
        GalleryEditor first(nullptr, false);
        GalleryEditor second(nullptr, true);
        ASSERT_TRUE(first.open(window));
        ASSERT_TRUE(second.open(window));
        pumpFor(&first, 100);
        EXPECT_EQ(Win32Backend::registeredClasses(), 2);
        EXPECT_EQ(childCount(window), 2);
        first.close();
        EXPECT_EQ(Win32Backend::registeredClasses(), 2) << "the other editor still uses them";
        second.close();
    }
    EXPECT_EQ(childCount(window), 0);
    EXPECT_EQ(Win32Backend::registeredClasses(), 0);
    // A timer left behind would still fire into the destroyed window's procedure.
    pumpFor(nullptr, 100);
}

TEST_F(Win32Host, HostWindowDestroyedBeforeTheEditorClosesIsSurvived) {
    HWND own = makeHostWindow();
    ASSERT_NE(own, nullptr);
    GalleryEditor editor(nullptr, false);
    ASSERT_TRUE(editor.open(own));
    pumpFor(&editor, 100);
    DestroyWindow(own);
    editor.getFrame()->redraw(); // drawing into the destroyed window
    editor.getFrame()->setCursor(kCursorWait);
    pumpFor(&editor, 100);
    editor.close();
    EXPECT_EQ(editor.getFrame(), nullptr);
    EXPECT_EQ(Win32Backend::registeredClasses(), 0);
    // A handle that is no window gives a headless frame.
    GalleryEditor orphan(nullptr, false);
    ASSERT_TRUE(orphan.open(reinterpret_cast<void*>(static_cast<std::uintptr_t>(0x7ffff0))));
    EXPECT_NE(headlessBackendOf(orphan.getFrame()), nullptr);
}
