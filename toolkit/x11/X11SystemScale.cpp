// SPDX-License-Identifier: GPL-2.0-or-later
#include "toolkit/x11/X11SystemScale.h"

#include "toolkit/WindowBackend.h"

#include <X11/Xlib.h>

#include <cmath>
#include <cstdlib>
#include <cstring>

namespace kuvaro {

// Derives the interface scale in percent from the Xft.dpi entry of the display's X resources, with
// 96 dpi as 100, so 144 gives 150. systemScalePercent opens a brief connection of its own to fetch
// the text; 0 means the scale is unknown. The first matching line decides, even when its value is
// unusable.
int xftDpiPercent(const char* resources) {
    constexpr const char* kName = "Xft.dpi:";
    const std::size_t nameLength = std::strlen(kName);
    for (const char* line = resources; line && *line;) {
        const char* end = std::strchr(line, '\n');
        const std::size_t length = end ? static_cast<std::size_t>(end - line) : std::strlen(line);
        if (length > nameLength && std::strncmp(line, kName, nameLength) == 0) {
            char* stop = nullptr;
            const double dpi = std::strtod(line + nameLength, &stop);
            // A value the resource cannot mean (negative, absurd) tells nothing.
            if (stop != line + nameLength && std::isfinite(dpi) && dpi > 0.0 && dpi < 96.0 * 100.0) {
                return static_cast<int>(std::lround(dpi * 100.0 / 96.0));
            }
            return 0;
        }
        line = end ? end + 1 : nullptr;
    }
    return 0;
}

int systemScalePercent(void* parentWindow) {
    if (!parentWindow) {
        return 0;
    }
    Display* display = XOpenDisplay(nullptr);
    if (!display) {
        return 0;
    }
    // The string belongs to the display, so it is parsed before closing. It is null when no
    // resources are set, which gives 0.
    const int percent = xftDpiPercent(XResourceManagerString(display));
    XCloseDisplay(display);
    return percent;
}

} // namespace kuvaro
