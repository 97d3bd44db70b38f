// SPDX-License-Identifier: GPL-2.0-or-later
// Four characters packed into 32 bits with the first one in the most significant byte: how plug-in ids,
// program file tags and VST 2 identifiers are written. A pure function: any thread.
#pragma once

#include <cstdint>

constexpr std::int32_t fourCharacters(const char (&text)[5]) {
    return static_cast<std::int32_t>((static_cast<std::uint32_t>(static_cast<unsigned char>(text[0])) << 24) |
                                     (static_cast<std::uint32_t>(static_cast<unsigned char>(text[1])) << 16) |
                                     (static_cast<std::uint32_t>(static_cast<unsigned char>(text[2])) << 8) |
                                     static_cast<std::uint32_t>(static_cast<unsigned char>(text[3])));
}
