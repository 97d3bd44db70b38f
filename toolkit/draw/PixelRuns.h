// SPDX-License-Identifier: GPL-2.0-or-later
// The compact form the artwork is stored in: runs of equal pixels, each as (count - 1, red, green, blue).
// Any thread but the audio thread.
#pragma once

#include "toolkit/draw/Pixmap.h"

#include <cstddef>
#include <vector>

namespace kuvaro {

std::vector<unsigned char> encodePixelRuns(const Pixmap& picture);
// Fills `picture` (width × height) from the runs; false, with the picture emptied, when the data does not
// describe exactly that many pixels.
bool decodePixelRuns(const unsigned char* data, std::size_t size, int width, int height, Pixmap& picture);

} // namespace kuvaro
