// SPDX-License-Identifier: GPL-2.0-or-later
// The render kernel template. Everything that depends on an axis is decided at compile time, so the
// per-frame loops test none of them; boundaries are handled per chunk. RT.
#pragma once

#include "engine/RenderKernels.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

namespace kuvaro::kernel {

constexpr float kSampleScale = 1.0f / 32768.0f;
constexpr float kGainFloor = 1e-18f;

// Frames to a boundary at `distance` sample frames with `step` per frame: the truncated quotient, plus one
// when the quotient rounded to single precision exceeds its truncation. Kept in double so that any distance
// and step compare safely with the frames left.
inline double framesTo(double distance, double step) {
    const double quotient = distance / step;
    const double whole = std::trunc(quotient);
    return static_cast<float>(quotient) > whole ? whole + 1.0 : whole;
}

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

template <bool Reverse, bool Stereo, bool Resampled, bool Filtered>
void renderVoice(Voice& voice, float* const* pair, std::int32_t offset, std::int32_t count,
                 float rateFactor) {
    const LoadedSample& sample = *voice.sample;
    const std::int32_t length = sample.header.length;
    const double len = static_cast<float>(length);
    const std::int16_t* const ch0 = sample.data;
    const std::int16_t* const ch1 = ch0 + length + 3;
    // The highest first tap: four taps from i - 1 to i + 2 stay within the guard frames.
    const std::int32_t lastIndex = length - 1;
    const float c = voice.step;
    const double cd = c;
    const float k = 0.005f * rateFactor;
    const float target = voice.targetGain > kGainFloor ? voice.targetGain : kGainFloor;
    float gain = voice.gain;
    double pos = voice.position;
    const double wrapPoint = voice.wrapPoint;
    const double wrapTarget = voice.wrapTarget;
    const double endPoint = voice.endPoint;
    const double loopTarget = voice.loopTarget;

    VoiceFilter filter = voice.filter;
    std::uint32_t seed = Filtered ? noiseSeed.load(std::memory_order_relaxed) : 0;

    float* left = pair[0] + offset;
    float* right = pair[1] + offset;
    std::int32_t n = count;
    while (n > 0) {
        // The position lies inside the sample at every chunk start, so the wrap boundary is wrapPoint itself;
        // the end boundary lies a sample length further when the position has passed it.
        const double a = wrapPoint;
        double b = endPoint;
        double distanceA;
        double distanceB;
        if constexpr (Reverse) {
            if (pos <= endPoint) {
                b = endPoint - len;
            }
            distanceA = pos - a;
            distanceB = pos - b;
        } else {
            if (pos >= endPoint) {
                b = endPoint + len;
            }
            distanceA = a - pos;
            distanceB = b - pos;
        }
        std::int32_t m = n;
        const double toA = framesTo(distanceA, cd);
        if (toA >= 0.0 && toA <= m) {
            m = static_cast<std::int32_t>(toA);
        }
        const double toB = framesTo(distanceB, cd);
        if (toB >= 0.0 && toB <= m) {
            m = static_cast<std::int32_t>(toB);
        }

        const std::int32_t first = static_cast<std::int32_t>(pos);
        for (std::int32_t j = 0; j < m; ++j) {
            float y0;
            float y1 = 0.0f;
            if constexpr (Resampled) {
                const std::int32_t i =
                    std::min(static_cast<std::int32_t>(static_cast<float>(pos)), lastIndex);
                const float t = static_cast<float>(pos - i);
                y0 = interpolate(ch0 + i, t);
                if constexpr (Stereo) {
                    y1 = interpolate(ch1 + i, t);
                }
                if constexpr (Reverse) {
                    pos -= cd;
                } else {
                    pos += cd;
                }
            } else {
                const std::int32_t i = Reverse ? first - j : first + j;
                y0 = ch0[i] * kSampleScale;
                if constexpr (Stereo) {
                    y1 = ch1[i] * kSampleScale;
                }
            }
            float v0 = y0 * gain;
            float v1 = y1 * gain;
            if constexpr (Filtered) {
                if constexpr (Stereo) {
                    filter.processStereo(v0, v1, seed);
                } else {
                    v0 = filter.processMono(v0, seed);
                }
            }
            left[j] += v0;
            right[j] += Stereo ? v1 : v0;
            gain = gain + k * (target - gain);
        }
        if constexpr (!Resampled) {
            // Exactly one frame per output frame; the fraction is carried.
            pos = Reverse ? pos - m : pos + m;
        }
        left += m;
        right += m;
        n -= m;

        const bool pastEnd = Reverse ? pos <= b : pos >= b;
        if (pastEnd) {
            pos = pos - b + loopTarget;
            if (voice.oneShot) {
                voice.state = VoiceState::Idle;
                voice.held = 0;
                voice.sample = nullptr;
                n = 0;
            }
        }
        const bool pastWrap = Reverse ? pos <= a : pos >= a;
        if (pastWrap) {
            pos = pos - a + wrapTarget;
        }
        if (!insideSample(pos, len, Reverse)) {
            pos = foldIntoSample(pos, len, Reverse);
        }
    }

    voice.gain = gain;
    voice.position = pos;
    if constexpr (Filtered) {
        voice.filter = filter;
        noiseSeed.store(seed, std::memory_order_relaxed);
    }
}

} // namespace kuvaro::kernel
