// SPDX-License-Identifier: GPL-2.0-or-later
// A picture of 32-bit pixels (0xFFRRGGBB), row after row: the one surface every drawing of the kit goes to.
// Any thread but the audio thread; one picture is used by one thread at a time.
#pragma once

#include "toolkit/CGeometry.h"

#include <cstdint>
#include <vector>

namespace kuvaro {

class Pixmap {
public:
    Pixmap() = default;
    Pixmap(int width, int height, std::uint32_t fill = 0xFF000000u);

    int width() const { return w; }
    int height() const { return h; }
    CRect bounds() const { return {0, 0, w, h}; }
    std::uint32_t* row(int y) { return pixels.data() + static_cast<std::size_t>(y) * w; }
    const std::uint32_t* row(int y) const { return pixels.data() + static_cast<std::size_t>(y) * w; }
    const std::uint32_t* data() const { return pixels.data(); }
    std::uint32_t* data() { return pixels.data(); }
    // The pixel at (x, y), or 0 outside the picture.
    std::uint32_t at(int x, int y) const;
    void resize(int width, int height, std::uint32_t fill = 0xFF000000u);

private:
    int w = 0;
    int h = 0;
    std::vector<std::uint32_t> pixels;
};

} // namespace kuvaro
