// SPDX-License-Identifier: GPL-2.0-or-later
// Bounding of stored values where the engine reads them: the program stores any float, NaN included.
#pragma once

#include <cstdint>

namespace kuvaro {

// v limited to lo..hi; NaN gives lo.
inline float clampedTo(float v, float lo, float hi) {
    if (!(v >= lo)) {
        return lo;
    }
    return v > hi ? hi : v;
}

// A menu entry number: truncated toward zero and limited to 0..highest; NaN gives 0.
inline std::int32_t truncatedIndex(float v, std::int32_t highest) {
    return static_cast<std::int32_t>(clampedTo(v, 0.0f, static_cast<float>(highest)));
}

} // namespace kuvaro
