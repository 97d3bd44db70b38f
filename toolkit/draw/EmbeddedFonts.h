// SPDX-License-Identifier: GPL-2.0-or-later
// The TrueType files built into the library, so that no installed font is needed at run time.
// Threads: any thread (constant data).
#pragma once

#include <cstddef>

namespace kuvaro {

extern const unsigned char fontSansRegular[];
extern const std::size_t fontSansRegularSize;
extern const unsigned char fontSansBold[];
extern const std::size_t fontSansBoldSize;

} // namespace kuvaro
