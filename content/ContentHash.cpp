// SPDX-License-Identifier: GPL-2.0-or-later
#include "content/ContentHash.h"

#include <cstring>

namespace kuvaro {
namespace {

constexpr std::uint64_t kMultiplier = 0x9E3779B97F4A7C15ull;

std::uint64_t mix(std::uint64_t h, std::uint64_t word) {
    h = (h ^ word) * kMultiplier;
    return h ^ (h >> 29);
}

} // namespace

std::uint64_t hashBytes(const void* data, std::size_t size, std::uint64_t seed) {
    const auto* bytes = static_cast<const unsigned char*>(data);
    std::uint64_t h = mix(seed, size);
    // Eight bytes at a time (as a little-endian word), the rest byte by byte.
    std::size_t i = 0;
    for (; i + 8 <= size; i += 8) {
        std::uint64_t word;
        std::memcpy(&word, bytes + i, sizeof word);
        h = mix(h, word);
    }
    std::uint64_t tail = 0;
    for (std::size_t shift = 0; i < size; ++i, shift += 8) {
        tail |= std::uint64_t{bytes[i]} << shift;
    }
    h = mix(h, tail);
    return mix(h, h >> 32);
}

} // namespace kuvaro
