// SPDX-License-Identifier: GPL-2.0-or-later
// Writes pictures as 8-bit RGB PNG files (uncompressed deflate blocks), for tests and documentation.
#pragma once

#include "toolkit/draw/Pixmap.h"

#include <string>
#include <vector>

namespace kuvaro {

std::vector<unsigned char> encodePng(const Pixmap& picture);
// CT. False when the file cannot be written.
bool writePng(const std::string& path, const Pixmap& picture);

} // namespace kuvaro
