// SPDX-License-Identifier: GPL-2.0-or-later
// What the Windows tests of editors need from the desktop they run on, wine's on a private Xvfb
// (scripts/windows-test.sh): a host's top-level window and message loop, and the pointer, keyboard and
// screen of the X display through xdotool and ImageMagick's import, which wine starts as the Linux programs
// they are. On Windows proper (no wine) such tests skip.
#pragma once

#include "toolkit/CGeometry.h"
#include "toolkit/draw/Pixmap.h"

#include <windows.h>

#include <chrono>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <iterator>
#include <string>
#include <vector>

namespace kuvaro::test {

inline bool underWine() {
    HMODULE ntdll = GetModuleHandleA("ntdll.dll");
    return ntdll && GetProcAddress(ntdll, "wine_get_version");
}

// The test's scratch folder as a Linux path.
inline std::string testFolder() {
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

// The host's message loop with its editor idle (`idle`, may be empty) every few milliseconds, until `done`
// holds or the time is up; true when `done` held (or there is none).
inline bool pumpFor(const std::function<void()>& idle, int milliseconds,
                    const std::function<bool()>& done = {}) {
    const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(milliseconds);
    while (std::chrono::steady_clock::now() < end) {
        MSG message;
        while (PeekMessageA(&message, nullptr, 0, 0, PM_REMOVE)) {
            TranslateMessage(&message);
            DispatchMessageA(&message);
        }
        if (idle) {
            idle();
        }
        if (done && done()) {
            return true;
        }
        Sleep(5);
    }
    return !done;
}

inline LRESULT CALLBACK testHostProcedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    return DefWindowProcA(window, message, wParam, lParam);
}

inline constexpr const char* kTestHostClass = "KUVARO.TestHost";

inline void registerTestHostClass() {
    WNDCLASSEXA host{};
    host.cbSize = sizeof host;
    host.lpfnWndProc = testHostProcedure;
    host.hInstance = GetModuleHandleA(nullptr);
    host.hbrBackground = static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH));
    host.lpszClassName = kTestHostClass;
    RegisterClassExA(&host);
}

inline void unregisterTestHostClass() {
    UnregisterClassA(kTestHostClass, GetModuleHandleA(nullptr));
}

// A host's top-level window with a client area of the given size, shown. Wine waits two seconds for a
// window manager to withdraw each top-level window destroyed (none runs on the test's display): tests share
// one where they can.
inline HWND makeHostWindow(int width, int height) {
    HWND made = CreateWindowExA(0, kTestHostClass, "host", WS_OVERLAPPEDWINDOW, 40, 40, width, height,
                                nullptr, nullptr, GetModuleHandleA(nullptr), nullptr);
    if (made) {
        RECT client{};
        GetClientRect(made, &client);
        SetWindowPos(made, nullptr, 0, 0, width + (width - client.right), height + (height - client.bottom),
                     SWP_NOMOVE | SWP_NOZORDER);
        ShowWindow(made, SW_SHOW);
        pumpFor({}, 300);
    }
    return made;
}

inline CPoint onScreen(HWND window, CPoint p) {
    POINT point{p.x, p.y};
    ClientToScreen(window, &point);
    return {point.x, point.y};
}

inline std::string moveTo(CPoint p) {
    return "mousemove " + std::to_string(p.x) + " " + std::to_string(p.y);
}

// xdotool with the editor idling meanwhile; true when it ran and succeeded and `done` (if any) held.
inline bool xdotool(const std::function<void()>& idle, const std::string& arguments,
                    const std::function<bool()>& done) {
    LinuxProgram tool("xdotool " + arguments);
    if (!tool.started()) {
        return false;
    }
    const bool reached = pumpFor(idle, 8000, [&] { return tool.finished() && (!done || done()); });
    return reached && tool.exitCode() == 0;
}

// The X display's pixels of a window, as the user sees them (black where they could not be read).
inline Pixmap screenshot(const std::function<void()>& idle, HWND window, int width, int height) {
    Pixmap picture(width, height);
    const std::string file = testFolder() + "/win32-screenshot.rgb";
    const CPoint at = onScreen(window, {0, 0});
    const std::string crop = std::to_string(width) + "x" + std::to_string(height) + "+" +
                             std::to_string(at.x) + "+" + std::to_string(at.y);
    LinuxProgram import("import -window root -crop " + crop + " -depth 8 rgb:" + file);
    pumpFor(idle, 10000, [&] { return import.finished(); });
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

} // namespace kuvaro::test
