// SPDX-License-Identifier: GPL-2.0-or-later
#include "toolkit/draw/Pixmap.h"

namespace kuvaro {

// Manages the picture's storage: negative sizes become zero, a resize replaces all old pixels with
// the fill colour, and at() checks its coordinates before reading.
Pixmap::Pixmap(int width, int height, std::uint32_t fill) {
    resize(width, height, fill);
}

std::uint32_t Pixmap::at(int x, int y) const {
    if (x < 0 || y < 0 || x >= w || y >= h) {
        return 0;
    }
    return row(y)[x];
}

void Pixmap::resize(int width, int height, std::uint32_t fill) {
    w = std::max(width, 0);
    h = std::max(height, 0);
    pixels.assign(static_cast<std::size_t>(w) * h, fill);
}

} // namespace kuvaro
