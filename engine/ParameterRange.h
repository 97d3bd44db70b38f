// SPDX-License-Identifier: GPL-2.0-or-later
// Bounding of stored values where the engine reads them: the program stores any float, NaN included.
// Threads: any thread (pure functions), the audio thread included.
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

// How the switches read: PbMde plays once only at exactly 1.0, Rever plays backwards from 0.5, FltAc
// switches the filter on above 0.5, and Lock keeps the length from 0.5 when a controller moves Start.
inline bool playsOnce(float pbMde) {
    return pbMde == 1.0f;
}
inline bool playsReversed(float rever) {
    return rever >= 0.5f;
}
inline bool filterSwitchedOn(float fltAc) {
    return fltAc > 0.5f;
}
inline bool keepsLength(float lock) {
    return lock >= 0.5f;
}

// The first of the two outputs a voice writes (0-based): twice Outpu truncated, limited to 0..6 so that the
// pair stays within the eight outputs. A fraction can pick a pair that straddles two menu entries.
inline std::int32_t firstOutputOfPair(float outpu) {
    return truncatedIndex(2.0f * outpu, 6);
}

} // namespace kuvaro
