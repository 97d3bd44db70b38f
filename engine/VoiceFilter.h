// SPDX-License-Identifier: GPL-2.0-or-later
// A voice's resonant four-stage filter with coefficient jitter. Set up at note-on, coefficients refreshed
// at every control tick, run per frame by the filtered render kernels. All RT.
#pragma once

#include "engine/FilterStages.h"

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <type_traits>

namespace kuvaro {

// The jitter generator shared by every filter of every plug-in instance in the process; starts at 22222
// when the library loads and is never reset. Only audio threads touch it. A kernel call loads it into a
// local, steps the local per frame and stores it back once, so one instance's sequence is exact; instances
// rendering on different threads at the same moment may each continue from the same value, which only
// repeats a stretch of jitter, never tears the value.
extern std::atomic<std::uint32_t> noiseSeed;

// The generator's step, seed x kNoiseScale + kNoiseOffset modulo 2^32; the lane kernels take the same two.
constexpr std::uint32_t kNoiseScale = 196314165u;
constexpr std::uint32_t kNoiseOffset = 907633515u;

inline std::uint32_t nextNoise(std::uint32_t seed) {
    return seed * kNoiseScale + kNoiseOffset;
}

// `draws` steps of nextNoise at once, x -> scale x + shift, found in O(log draws): the step x -> a x + b
// composed with itself by repeated squaring, (a, b) -> (a a, a b + b).
struct NoiseJump {
    std::uint32_t scale = 1u;
    std::uint32_t shift = 0u;

    explicit NoiseJump(std::uint64_t draws) {
        std::uint32_t a = kNoiseScale;
        std::uint32_t b = kNoiseOffset;
        for (; draws != 0; draws >>= 1) {
            if (draws & 1u) {
                scale *= a;
                shift = a * shift + b;
            }
            b = a * b + b;
            a *= a;
        }
    }
    std::uint32_t operator()(std::uint32_t seed) const { return scale * seed + shift; }
};

inline std::uint32_t advanceNoise(std::uint32_t seed, std::uint64_t draws) {
    return NoiseJump(draws)(seed);
}

using FilterChannel = FilterStages<float>;

static_assert(sizeof(FilterChannel) == 5 * sizeof(float));

// Calls f with the mode output number (type * 2 + slope, 0..7) as a compile-time constant, so that a loop
// over frames can be specialised for it.
template <typename F> inline void withFilterMode(int mode, F&& f) {
    switch (mode) {
    case 0:
        return f(std::integral_constant<int, 0>{});
    case 1:
        return f(std::integral_constant<int, 1>{});
    case 2:
        return f(std::integral_constant<int, 2>{});
    case 3:
        return f(std::integral_constant<int, 3>{});
    case 4:
        return f(std::integral_constant<int, 4>{});
    case 5:
        return f(std::integral_constant<int, 5>{});
    case 6:
        return f(std::integral_constant<int, 6>{});
    default:
        return f(std::integral_constant<int, 7>{});
    }
}

struct VoiceFilter {
    float rate;      // reference rate of the coefficient formula, 44100 from note-on
    float freq;      // normalised cutoff, 0..0.907
    float cutoff;    // Hz, 0..22050
    float resoScale; // resonance scale, larger towards low cutoffs
    float resonance; // 0..1
    float noiseAmount;
    std::int32_t type;  // 0 low, 1 high, 2 band, 3 notch
    std::int32_t slope; // 0 12 dB, 1 24 dB
    float feedback;     // resoScale * resonance
    float k;            // stage feedback coefficient
    float p;            // stage input coefficient
    float noiseDepth;   // jitter depth on p and k
    std::int32_t channels;
    FilterChannel state[2];

    // Note-on set-up on a zeroed record: rate 44100, coefficients from the zero cutoff, `channels` cleared
    // states, type and slope from the slot's menu values truncated and clamped.
    void setUp(std::int32_t channelCount, float typeValue, float slopeValue);

    void setCutoff(float hz);
    void setResonance(float amount);
    void setNoise(float amount);

    // 0..7, since setUp limits type to 0..3 and slope to 0..1.
    int mode() const { return type * 2 + slope; }

    // Per frame; `seed` is the caller's local copy of noiseSeed.
    float processMono(float value, std::uint32_t& seed) {
        withFilterMode(mode(), [&](auto m) { value = run<m()>(state[0], value, seed); });
        return value;
    }
    void processStereo(float& left, float& right, std::uint32_t& seed) {
        withFilterMode(mode(), [&](auto m) { runStereo<m()>(left, right, seed); });
    }

    // The same steps for a mode fixed at compile time, for the kernels' frame loops.
    template <int Mode> float runMono(float value, std::uint32_t& seed) {
        return run<Mode>(state[0], value, seed);
    }
    template <int Mode> void runStereo(float& left, float& right, std::uint32_t& seed) {
        left = run<Mode>(state[0], left, seed);
        right = run<Mode>(state[1], right, seed);
    }

private:
    void updateNoiseDepth();

    template <int Mode> float run(FilterChannel& ch, float u, std::uint32_t& seed) const {
        seed = nextNoise(seed);
        return modeOutput<Mode>(runStages(ch, u, static_cast<float>(seed), feedback, k, p, noiseDepth));
    }
};

static_assert(offsetof(VoiceFilter, type) == 24);
static_assert(offsetof(VoiceFilter, channels) == 48);
static_assert(offsetof(VoiceFilter, state) == 52);

} // namespace kuvaro
