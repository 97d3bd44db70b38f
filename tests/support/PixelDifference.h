// SPDX-License-Identifier: GPL-2.0-or-later
// How many pixels two pictures of the same size differ in: a screenshot against the headless picture.
#pragma once

#include "toolkit/draw/Pixmap.h"

namespace kuvaro::test {

inline int differingPixels(const Pixmap& a, const Pixmap& b) {
    int n = 0;
    for (int y = 0; y < a.height(); ++y) {
        for (int x = 0; x < a.width(); ++x) {
            n += a.at(x, y) != b.at(x, y);
        }
    }
    return n;
}

} // namespace kuvaro::test
