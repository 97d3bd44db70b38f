// SPDX-License-Identifier: GPL-2.0-or-later
// Small audio and selection makers for the content tests.
#pragma once

#include "record/Program.h"

#include <cstdint>
#include <vector>

namespace kuvaro::test {

// n frames that differ from frame to frame and from sample to sample.
inline std::vector<std::int16_t> frames(std::size_t n, int seed) {
    std::vector<std::int16_t> values(n);
    for (std::size_t i = 0; i < n; ++i) {
        values[i] = static_cast<std::int16_t>((static_cast<int>(i) * 37 + seed * 1009) % 65536 - 32768);
    }
    return values;
}

inline SlotSelection selectionOf(int category, int subCategory, int sample, float tempo) {
    SlotSelection selection = emptySelection();
    selection.category = static_cast<std::int8_t>(category);
    selection.subCategory = static_cast<std::int8_t>(subCategory);
    selection.sample = static_cast<std::int8_t>(sample);
    selection.tempo = tempo;
    return selection;
}

} // namespace kuvaro::test
