// SPDX-License-Identifier: GPL-2.0-or-later
// Windows: the scale of a window is its monitor's resolution against 96 dots per inch. GetDpiForWindow
// exists from Windows 10 on and is looked up at run time; older systems give the screen's resolution.
#include "toolkit/WindowBackend.h"

#include <windows.h>

namespace kuvaro {

int systemScalePercent(void* parentWindow) {
    if (!parentWindow) {
        return 0;
    }
    HWND window = static_cast<HWND>(parentWindow);
    using DpiForWindow = UINT(WINAPI*)(HWND);
    UINT dpi = 0;
    if (HMODULE user = GetModuleHandleA("user32.dll")) {
        if (auto query = reinterpret_cast<DpiForWindow>(
                reinterpret_cast<void*>(GetProcAddress(user, "GetDpiForWindow")))) {
            dpi = query(window);
        }
    }
    if (dpi == 0) {
        if (HDC screen = GetDC(window)) {
            dpi = static_cast<UINT>(GetDeviceCaps(screen, LOGPIXELSX));
            ReleaseDC(window, screen);
        }
    }
    return dpi > 0 ? static_cast<int>((dpi * 100 + 48) / 96) : 0;
}

} // namespace kuvaro
