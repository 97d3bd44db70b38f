// SPDX-License-Identifier: GPL-2.0-or-later
#include "stretch/own/RealFft.h"

#include <cmath>
#include <numbers>
#include <utility>

namespace kuvaro::own {

// The N real values are taken as N / 2 complex ones (even frames real, odd ones imaginary), transformed at
// half the size, and the two interleaved spectra are then separated. The half-size transform is radix 2,
// decimation in time, with each stage's twiddles stored contiguously so that the inner loop runs straight
// through memory.
RealFft::RealFft(int size)
    : size_(size), half_(size / 2), bitReverse_(half_), twiddleRe_(half_), twiddleIm_(half_), splitRe_(half_),
      splitIm_(half_), workRe_(half_), workIm_(half_) {
    int bits = 0;
    while ((1 << bits) < half_) {
        ++bits;
    }
    for (int i = 0; i < half_; ++i) {
        int r = 0;
        for (int b = 0; b < bits; ++b) {
            r |= ((i >> b) & 1) << (bits - 1 - b);
        }
        bitReverse_[i] = r;
    }
    // Stage with butterflies of span `len` uses len / 2 twiddles, stored from offset len / 2 - 1... laid out
    // one stage after the other: offsets 0 (len 2), 1 (len 4), 3 (len 8), ...
    int offset = 0;
    for (int len = 2; len <= half_; len *= 2) {
        for (int k = 0; k < len / 2; ++k) {
            const double angle = -2.0 * std::numbers::pi * k / len;
            twiddleRe_[offset + k] = static_cast<float>(std::cos(angle));
            twiddleIm_[offset + k] = static_cast<float>(std::sin(angle));
        }
        offset += len / 2;
    }
    for (int k = 0; k < half_; ++k) {
        const double angle = -2.0 * std::numbers::pi * k / size_;
        splitRe_[k] = static_cast<float>(std::cos(angle));
        splitIm_[k] = static_cast<float>(std::sin(angle));
    }
}

void RealFft::transform(bool inverse) {
    float* re = workRe_.data();
    float* im = workIm_.data();
    for (int i = 0; i < half_; ++i) {
        const int j = bitReverse_[i];
        if (i < j) {
            std::swap(re[i], re[j]);
            std::swap(im[i], im[j]);
        }
    }
    const float sign = inverse ? -1.0f : 1.0f;
    int offset = 0;
    for (int len = 2; len <= half_; len *= 2) {
        const int span = len / 2;
        const float* wr = twiddleRe_.data() + offset;
        const float* wi = twiddleIm_.data() + offset;
        for (int start = 0; start < half_; start += len) {
            float* ar = re + start;
            float* ai = im + start;
            float* br = ar + span;
            float* bi = ai + span;
            for (int k = 0; k < span; ++k) {
                const float twr = wr[k];
                const float twi = sign * wi[k];
                const float tr = br[k] * twr - bi[k] * twi;
                const float ti = br[k] * twi + bi[k] * twr;
                br[k] = ar[k] - tr;
                bi[k] = ai[k] - ti;
                ar[k] += tr;
                ai[k] += ti;
            }
        }
        offset += span;
    }
}

void RealFft::forward(const float* input, float* re, float* im) {
    for (int n = 0; n < half_; ++n) {
        workRe_[n] = input[2 * n];
        workIm_[n] = input[2 * n + 1];
    }
    transform(false);
    // Z = FFT(even + i odd); E[k] = (Z[k] + conj Z[M-k]) / 2, O[k] = (Z[k] - conj Z[M-k]) / 2i,
    // X[k] = E[k] + w^k O[k].
    const float* zr = workRe_.data();
    const float* zi = workIm_.data();
    re[0] = zr[0] + zi[0];
    im[0] = 0.0f;
    re[half_] = zr[0] - zi[0];
    im[half_] = 0.0f;
    for (int k = 1; k < half_; ++k) {
        const int m = half_ - k;
        const float er = 0.5f * (zr[k] + zr[m]);
        const float ei = 0.5f * (zi[k] - zi[m]);
        const float orr = 0.5f * (zi[k] + zi[m]);
        const float oi = -0.5f * (zr[k] - zr[m]);
        const float wr = splitRe_[k];
        const float wi = splitIm_[k];
        re[k] = er + wr * orr - wi * oi;
        im[k] = ei + wr * oi + wi * orr;
    }
}

void RealFft::inverse(const float* re, const float* im, float* output) {
    // The inverse of the separation: Z[k] = E[k] + i O[k] with E[k] = (X[k] + conj X[M-k]) / 2 and
    // O[k] = conj(w^k) (X[k] - conj X[M-k]) / 2, the factor 2 of the real transform's scaling folded in.
    float* zr = workRe_.data();
    float* zi = workIm_.data();
    for (int k = 0; k < half_; ++k) {
        const int m = half_ - k;
        const float xr = re[k];
        const float xi = k == 0 ? 0.0f : im[k];
        const float yr = re[m];
        const float yi = m == half_ ? 0.0f : -im[m];
        const float er = xr + yr;
        const float ei = xi + yi;
        const float dr = xr - yr;
        const float di = xi - yi;
        const float wr = splitRe_[k];
        const float wi = -splitIm_[k];
        const float orr = dr * wr - di * wi;
        const float oi = dr * wi + di * wr;
        zr[k] = er - oi;
        zi[k] = ei + orr;
    }
    transform(true);
    for (int n = 0; n < half_; ++n) {
        output[2 * n] = zr[n];
        output[2 * n + 1] = zi[n];
    }
}

} // namespace kuvaro::own
