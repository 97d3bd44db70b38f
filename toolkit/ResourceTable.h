// SPDX-License-Identifier: GPL-2.0-or-later
// The bitmap resources built into the library (the generated artwork table in resources/).
#pragma once

#include <cstddef>

namespace kuvaro {

struct BitmapResource {
    int id;
    int width;
    int height;
    const unsigned char* runs; // pixel runs (toolkit/draw/PixelRuns.h)
    std::size_t size;
};

// The resource with that id, or null. Any thread.
const BitmapResource* findBitmapResource(int id);

} // namespace kuvaro
