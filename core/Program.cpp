// SPDX-License-Identifier: GPL-2.0-or-later
#include "core/Program.h"

#include <cstring>

namespace kuvaro {

bool sameKey(const SlotSelection& a, const SlotSelection& b) {
    return std::memcmp(&a, &b, sizeof(SlotSelection)) == 0;
}

} // namespace kuvaro
