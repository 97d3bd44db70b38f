// SPDX-License-Identifier: GPL-2.0-or-later
// A small generator with a fixed algorithm, so that every run of the demo tools yields the same bytes on
// every machine (the standard library's distributions may differ from one library to the next).
#pragma once

#include <cstdint>
#include <string_view>

namespace kuvaro::demo {

class Random {
public:
    explicit Random(std::uint64_t seed) : state_(seed ^ 0x9E3779B97F4A7C15ull) {}

    // SplitMix64: every seed, zero included, gives a full-period sequence.
    std::uint64_t next() {
        std::uint64_t z = (state_ += 0x9E3779B97F4A7C15ull);
        z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
        z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
        return z ^ (z >> 31);
    }
    // Uniform in [0, 1).
    double unit() { return static_cast<double>(next() >> 11) * (1.0 / 9007199254740992.0); }
    // Uniform in [-1, 1): white noise.
    double bipolar() { return unit() * 2.0 - 1.0; }

private:
    std::uint64_t state_;
};

// FNV-1a of a text: a seed that follows a sample's name, not the order in which samples are made.
constexpr std::uint64_t seedFromName(std::string_view text) {
    std::uint64_t hash = 0xCBF29CE484222325ull;
    for (const char c : text) {
        hash = (hash ^ static_cast<unsigned char>(c)) * 0x100000001B3ull;
    }
    return hash;
}

} // namespace kuvaro::demo
