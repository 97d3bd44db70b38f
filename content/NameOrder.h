// SPDX-License-Identifier: GPL-2.0-or-later
// The order in which category names are listed and the first category is chosen. Pure: any thread.
#pragma once

namespace kuvaro {

// Any thread. Case-insensitive: letters compare as their lower-case forms, and a name sorts before every
// longer name that begins with it. Names equal but for case compare equal, so their order is left open.
bool nameBefore(const char* a, const char* b);

} // namespace kuvaro
