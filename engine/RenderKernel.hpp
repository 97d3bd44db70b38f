// SPDX-License-Identifier: GPL-2.0-or-later
// The render kernel template. Everything that depends on an axis is decided at compile time, so the
// per-frame loops test none of them; boundaries are handled per chunk. RT.
#pragma once

#include "engine/GainGlide.h"
#include "engine/RenderKernels.h"
#include "engine/VoiceBoundaries.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdint>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace kuvaro::kernel {

constexpr float kSampleScale = 1.0f / 32768.0f;

// Catmull-Rom through four neighbouring values around frame i, at fraction t.
inline float interpolate(const std::int16_t* at, float t) {
    const float xm1 = at[-1] * kSampleScale;
    const float x0 = at[0] * kSampleScale;
    const float x1 = at[1] * kSampleScale;
    const float x2 = at[2] * kSampleScale;
    const float c1 = (x1 - xm1) * 0.5f;
    const float c2 = xm1 - 2.5f * x0 + 2.0f * x1 - 0.5f * x2;
    const float c3 = 1.5f * (x0 - x1) + (x2 - xm1) * 0.5f;
    return x0 + t * (c1 + t * (c2 + t * c3));
}

// Both channels of a stereo frame at once, lane 0 channel 0 and lane 1 channel 1: the same operations as
// interpolate, lane by lane, so the results are the same bit for bit.
inline void interpolatePair(const std::int16_t* a, const std::int16_t* b, float t, float& y0, float& y1) {
#if defined(__SSE2__)
    const __m128i ab = _mm_unpacklo_epi16(_mm_loadl_epi64(reinterpret_cast<const __m128i*>(a - 1)),
                                          _mm_loadl_epi64(reinterpret_cast<const __m128i*>(b - 1)));
    const __m128 scale = _mm_set1_ps(kSampleScale);
    // Sign-extended from the top halves: [a-1, b-1, a0, b0] and [a1, b1, a2, b2].
    const __m128 lo = _mm_mul_ps(_mm_cvtepi32_ps(_mm_srai_epi32(_mm_unpacklo_epi16(ab, ab), 16)), scale);
    const __m128 hi = _mm_mul_ps(_mm_cvtepi32_ps(_mm_srai_epi32(_mm_unpackhi_epi16(ab, ab), 16)), scale);
    const __m128 xm1 = lo;
    const __m128 x0 = _mm_movehl_ps(lo, lo);
    const __m128 x1 = hi;
    const __m128 x2 = _mm_movehl_ps(hi, hi);
    const __m128 half = _mm_set1_ps(0.5f);
    const __m128 c1 = _mm_mul_ps(_mm_sub_ps(x1, xm1), half);
    const __m128 c2 = _mm_sub_ps(
        _mm_add_ps(_mm_sub_ps(xm1, _mm_mul_ps(_mm_set1_ps(2.5f), x0)), _mm_mul_ps(_mm_set1_ps(2.0f), x1)),
        _mm_mul_ps(half, x2));
    const __m128 c3 =
        _mm_add_ps(_mm_mul_ps(_mm_set1_ps(1.5f), _mm_sub_ps(x0, x1)), _mm_mul_ps(_mm_sub_ps(x2, xm1), half));
    const __m128 tt = _mm_set1_ps(t);
    const __m128 y =
        _mm_add_ps(x0, _mm_mul_ps(tt, _mm_add_ps(c1, _mm_mul_ps(tt, _mm_add_ps(c2, _mm_mul_ps(tt, c3))))));
    y0 = _mm_cvtss_f32(y);
    y1 = _mm_cvtss_f32(_mm_shuffle_ps(y, y, 1));
#else
    y0 = interpolate(a, t);
    y1 = interpolate(b, t);
#endif
}

// No filter in the frame loop.
constexpr int kUnfiltered = -1;

// One frame read at the position (resampled) or at `index` (direct) and scaled by the gain; then the
// position and, with Glide, the gain take their step.
template <bool Reverse, bool Stereo, bool Resampled, bool Glide>
[[gnu::always_inline]] inline void readFrame(const std::int16_t* ch0, const std::int16_t* ch1,
                                             std::int32_t lastIndex, std::int32_t index, double& p, float& g,
                                             double step, float k, float target, float& v0, float& v1) {
    float y0;
    float y1 = 0.0f;
    if constexpr (Resampled) {
        const std::int32_t i = std::min(static_cast<std::int32_t>(static_cast<float>(p)), lastIndex);
        const float t = static_cast<float>(p - i);
        if constexpr (Stereo) {
            interpolatePair(ch0 + i, ch1 + i, t, y0, y1);
        } else {
            y0 = interpolate(ch0 + i, t);
        }
        if constexpr (Reverse) {
            p -= step;
        } else {
            p += step;
        }
    } else {
        y0 = ch0[index] * kSampleScale;
        if constexpr (Stereo) {
            y1 = ch1[index] * kSampleScale;
        }
    }
    v0 = y0 * g;
    v1 = y1 * g;
    if constexpr (Glide) {
        g = glideStep(g, k, target);
    }
}

// One frame through the filter, added into the pair.
template <bool Stereo, int Mode>
[[gnu::always_inline]] inline void filterFrame(VoiceFilter& filter, std::uint32_t& seed, float v0, float v1,
                                               float* left, float* right) {
    if constexpr (Stereo) {
        filter.runStereo<Mode>(v0, v1, seed);
        *left += v0;
        *right += v1;
    } else {
        v0 = filter.runMono<Mode>(v0, seed);
        *left += v0;
        *right += v0;
    }
}

// The frames of one chunk, which holds no boundary. Glide false is the loop for a gain that has settled,
// where a frame's glide step would leave it unchanged, so that it stays unchanged for every later frame.
template <bool Reverse, bool Stereo, bool Resampled, int Mode, bool Glide>
[[gnu::always_inline]] inline void
renderFrames(const std::int16_t* ch0, const std::int16_t* ch1, std::int32_t lastIndex, float* left,
             float* right, std::int32_t m, float& gain, double& pos, double step, float k, float target,
             VoiceFilter& filter, std::uint32_t& seed) {
    float g = gain;
    double p = pos;
    const std::int32_t first = static_cast<std::int32_t>(p);
    const std::int32_t direction = Reverse ? -1 : 1;
    for (std::int32_t j = 0; j < m; ++j) {
        float v0;
        float v1;
        readFrame<Reverse, Stereo, Resampled, Glide>(ch0, ch1, lastIndex, first + direction * j, p, g, step,
                                                     k, target, v0, v1);
        if constexpr (Mode == kUnfiltered) {
            left[j] += v0;
            right[j] += Stereo ? v1 : v0;
        } else {
            filterFrame<Stereo, Mode>(filter, seed, v0, v1, left + j, right + j);
        }
    }
    if constexpr (!Resampled) {
        // Exactly one frame per output frame; the fraction is carried.
        p = Reverse ? p - m : p + m;
    }
    gain = g;
    pos = p;
}

template <bool Reverse, bool Stereo, bool Resampled, int Mode>
void renderVoiceInMode(Voice& voice, float* const* pair, std::int32_t offset, std::int32_t count,
                       float rateFactor) {
    const LoadedSample& sample = *voice.sample;
    const std::int32_t length = sample.header.length;
    const std::int16_t* const ch0 = sample.data;
    const std::int16_t* const ch1 = ch0 + static_cast<std::ptrdiff_t>(length) + 3;
    // The highest first tap: four taps from i - 1 to i + 2 stay within the guard frames.
    const std::int32_t lastIndex = length - 1;
    const VoiceBounds bounds = boundsOf(voice);
    const double c = bounds.step;
    const float k = glideRate(rateFactor);
    const float target = glideTarget(voice.targetGain);
    float gain = voice.gain;
    double pos = voice.position;
    VoiceFilter filter = voice.filter;
    std::uint32_t seed = Mode != kUnfiltered ? noiseSeed.load(std::memory_order_relaxed) : 0;

    float* left = pair[0] + offset;
    float* right = pair[1] + offset;
    std::int32_t n = count;
    while (n > 0) {
        const ChunkPlan chunk = planChunk<Reverse>(pos, n, bounds);
        const std::int32_t m = chunk.frames;

        // An unfiltered loop is short enough for the glide's own latency to bound it; once the gain has
        // settled it runs without the glide.
        if (Mode == kUnfiltered && glideStep(gain, k, target) == gain) {
            renderFrames<Reverse, Stereo, Resampled, Mode, false>(ch0, ch1, lastIndex, left, right, m, gain,
                                                                  pos, c, k, target, filter, seed);
        } else {
            renderFrames<Reverse, Stereo, Resampled, Mode, true>(ch0, ch1, lastIndex, left, right, m, gain,
                                                                 pos, c, k, target, filter, seed);
        }
        left += m;
        right += m;
        n -= m;

        if (finishChunk<Reverse>(pos, chunk, bounds) && voice.oneShot) {
            voice.state = VoiceState::Idle;
            voice.held = 0;
            voice.sample = nullptr;
            n = 0;
        }
    }

    voice.gain = gain;
    voice.position = pos;
    if constexpr (Mode != kUnfiltered) {
        voice.filter = filter;
        noiseSeed.store(seed, std::memory_order_relaxed);
    }
}

// One of the 16 kernels. A filtered kernel picks its frame loop for the voice's filter mode once per call.
template <bool Reverse, bool Stereo, bool Resampled, bool Filtered>
void renderVoice(Voice& voice, float* const* pair, std::int32_t offset, std::int32_t count,
                 float rateFactor) {
    if constexpr (Filtered) {
        withFilterMode(voice.filter.mode(), [&](auto mode) {
            renderVoiceInMode<Reverse, Stereo, Resampled, mode()>(voice, pair, offset, count, rateFactor);
        });
    } else {
        renderVoiceInMode<Reverse, Stereo, Resampled, kUnfiltered>(voice, pair, offset, count, rateFactor);
    }
}

} // namespace kuvaro::kernel
