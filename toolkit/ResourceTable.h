// SPDX-License-Identifier: GPL-2.0-or-later
// The bitmap resources built into the library (the generated artwork table in resources/).
#pragma once

#include <cstddef>

namespace kuvaro {

struct BitmapResource {
    int id;
    int percent; // the scale it is drawn at
    int width;   // pixels at that scale
    int height;
    const unsigned char* runs; // pixel runs (toolkit/draw/PixelRuns.h)
    std::size_t size;
};

// The resource with that id drawn at `percent` (100, 150 or 200), or null. Any thread.
const BitmapResource* findBitmapResource(int id, int percent = 100);

} // namespace kuvaro
