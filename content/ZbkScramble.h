// SPDX-License-Identifier: GPL-2.0-or-later
// Scrambled audio words: stored most significant byte first and combined with a mask of the format. Pure:
// any thread.
#pragma once

#include <cstdint>

namespace kuvaro {

// Part of the file format: the plug-in and every tool that writes content files use this value.
inline constexpr std::uint16_t kZbkScrambleMask = 0x5AC3;

// A word as it lies in the file (its two bytes read little-endian) to its sample value.
constexpr std::int16_t unscrambleWord(std::uint16_t stored) {
    const std::uint16_t swapped = static_cast<std::uint16_t>((stored >> 8) | (stored << 8));
    return static_cast<std::int16_t>(swapped ^ kZbkScrambleMask);
}

// A sample value to the word to store (to be written little-endian).
constexpr std::uint16_t scrambleWord(std::int16_t value) {
    const std::uint16_t masked =
        static_cast<std::uint16_t>(static_cast<std::uint16_t>(value) ^ kZbkScrambleMask);
    return static_cast<std::uint16_t>((masked >> 8) | (masked << 8));
}

static_assert(unscrambleWord(scrambleWord(-32768)) == -32768);
static_assert(unscrambleWord(scrambleWord(12345)) == 12345);

} // namespace kuvaro
