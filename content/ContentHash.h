// SPDX-License-Identifier: GPL-2.0-or-later
// A fast 64-bit hash of bytes, for telling damaged or changed data from the data meant (not against
// tampering). Pure: any thread.
#pragma once

#include <cstddef>
#include <cstdint>

namespace kuvaro {

inline constexpr std::uint64_t kHashSeed = 0x4B555641524F3031ull;

// The hash of size bytes; chaining (the hash of one range as the seed of the next) hashes ranges as one.
std::uint64_t hashBytes(const void* data, std::size_t size, std::uint64_t seed = kHashSeed);

} // namespace kuvaro
