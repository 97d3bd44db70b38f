// SPDX-License-Identifier: GPL-2.0-or-later
// How many pixels two pictures differ in, in all or in one area: a screenshot against the headless picture,
// a redraw against the picture before it.
#pragma once

#include "toolkit/CGeometry.h"
#include "toolkit/draw/Pixmap.h"

namespace kuvaro::test {

inline int differingPixels(const Pixmap& a, const Pixmap& b, const CRect& area) {
    int n = 0;
    for (int y = area.top; y < area.bottom; ++y) {
        for (int x = area.left; x < area.right; ++x) {
            n += a.at(x, y) != b.at(x, y);
        }
    }
    return n;
}

inline int differingPixels(const Pixmap& a, const Pixmap& b) {
    return differingPixels(a, b, a.bounds());
}

} // namespace kuvaro::test
