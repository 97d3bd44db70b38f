// SPDX-License-Identifier: GPL-2.0-or-later
// The few lane operations the SIMD layer (xsimd) does not give in the exact form the one-voice kernels
// compute, or not at speed: sample taps read per lane, conversions between the double positions and float
// lanes in the block's rounding mode, the noise step, and the transpose of lanes into frames. One
// specialisation per instruction set, each compiled only in the file built for it. Everything here has
// internal linkage, so that no function built for one instruction set can stand in for the same function
// built for another. RT.
#pragma once

#include "engine/VoiceFilter.h"

#include <xsimd.hpp>

#include <cstdint>

namespace kuvaro::lanes {
namespace {

template <class Arch> struct LaneOps;

#if XSIMD_WITH_SSE2
template <> struct LaneOps<xsimd::sse2> {
    using F = xsimd::batch<float, xsimd::sse2>;
    using I = xsimd::batch<std::int32_t, xsimd::sse2>;
    using D = xsimd::batch<double, xsimd::sse2>;

    // Four doubles, two per vector, to floats in the current rounding mode (cvtsd2ss lane by lane).
    [[gnu::always_inline]] static F narrow(const D& lo, const D& hi) {
        return _mm_movelh_ps(_mm_cvtpd_ps(lo), _mm_cvtpd_ps(hi));
    }
    [[gnu::always_inline]] static void widen(const I& i, D& lo, D& hi) {
        lo = _mm_cvtepi32_pd(i);
        hi = _mm_cvtepi32_pd(_mm_unpackhi_epi64(i, i));
    }
    [[gnu::always_inline]] static I truncate(const F& x) { return _mm_cvttps_epi32(x); }
    // An unsigned 32-bit value as float, rounded once: both 16-bit halves convert exactly.
    [[gnu::always_inline]] static F unsignedToFloat(const I& v) {
        return _mm_add_ps(_mm_mul_ps(_mm_cvtepi32_ps(_mm_srli_epi32(v, 16)), _mm_set1_ps(65536.0f)),
                          _mm_cvtepi32_ps(_mm_and_si128(v, _mm_set1_epi32(0xFFFF))));
    }
    [[gnu::always_inline]] static I minimum(const I& a, const I& b) {
        const __m128i less = _mm_cmplt_epi32(a, b);
        return _mm_or_si128(_mm_and_si128(less, a), _mm_andnot_si128(less, b));
    }
    // seed x kNoiseScale + kNoiseOffset modulo 2^32 without SSE4.1's 32-bit multiply: even and odd lanes
    // through the 64-bit product, low halves put back in place.
    [[gnu::always_inline]] static I nextNoise(const I& seed) {
        const __m128i scale = _mm_set1_epi32(static_cast<int>(kNoiseScale));
        const __m128i even = _mm_mul_epu32(seed, scale);
        const __m128i odd = _mm_mul_epu32(_mm_srli_epi64(seed, 32), scale);
        const __m128i product = _mm_unpacklo_epi32(_mm_shuffle_epi32(even, _MM_SHUFFLE(0, 0, 2, 0)),
                                                   _mm_shuffle_epi32(odd, _MM_SHUFFLE(0, 0, 2, 0)));
        return _mm_add_epi32(product, _mm_set1_epi32(static_cast<int>(kNoiseOffset)));
    }

    // Sign-extends the 16-bit values of one half of v to 32-bit lanes and converts them.
    [[gnu::always_inline]] static F lowWords(__m128i v) {
        return _mm_cvtepi32_ps(_mm_srai_epi32(_mm_unpacklo_epi16(v, v), 16));
    }
    [[gnu::always_inline]] static F highWords(__m128i v) {
        return _mm_cvtepi32_ps(_mm_srai_epi32(_mm_unpackhi_epi16(v, v), 16));
    }

    // Where each lane's channel starts, taken once per span.
    struct Bases {
        const std::int16_t* at[4];
    };
    [[gnu::always_inline]] static Bases bases(const std::int16_t* const* base) {
        return Bases{{base[0], base[1], base[2], base[3]}};
    }

    // The values at i - 1, i, i + 1 and i + 2 of each lane: one 64-bit read per lane, transposed.
    [[gnu::always_inline]] static void taps(const Bases& base, const I& index, F& xm1, F& x0, F& x1, F& x2) {
        alignas(16) std::uint32_t at[4]; // never negative: unsigned, so an address needs no sign extension
        index.store_aligned(reinterpret_cast<std::int32_t*>(at));
        const auto read = [&](int l) {
            return _mm_loadl_epi64(reinterpret_cast<const __m128i*>(base.at[l] + at[l] - 1));
        };
        const __m128i a = _mm_unpacklo_epi16(read(0), read(1));
        const __m128i b = _mm_unpacklo_epi16(read(2), read(3));
        const __m128i lo = _mm_unpacklo_epi32(a, b);
        const __m128i hi = _mm_unpackhi_epi32(a, b);
        xm1 = lowWords(lo);
        x0 = highWords(lo);
        x1 = lowWords(hi);
        x2 = highWords(hi);
    }
    // The value at i of each lane.
    [[gnu::always_inline]] static F tap(const Bases& base, const I& index) {
        alignas(16) std::uint32_t at[4]; // never negative: unsigned, so an address needs no sign extension
        index.store_aligned(reinterpret_cast<std::int32_t*>(at));
        __m128i v = _mm_setzero_si128();
        v = _mm_insert_epi16(v, base.at[0][at[0]], 0);
        v = _mm_insert_epi16(v, base.at[1][at[1]], 1);
        v = _mm_insert_epi16(v, base.at[2][at[2]], 2);
        v = _mm_insert_epi16(v, base.at[3][at[3]], 3);
        return lowWords(v);
    }
    // Rows of four lanes for four frames into rows of four frames for four lanes.
    [[gnu::always_inline]] static void transpose(F (&rows)[4]) {
        __m128 r0 = rows[0];
        __m128 r1 = rows[1];
        __m128 r2 = rows[2];
        __m128 r3 = rows[3];
        _MM_TRANSPOSE4_PS(r0, r1, r2, r3);
        rows[0] = r0;
        rows[1] = r1;
        rows[2] = r2;
        rows[3] = r3;
    }
};
#endif

#if XSIMD_WITH_AVX2
template <> struct LaneOps<xsimd::avx2> {
    using F = xsimd::batch<float, xsimd::avx2>;
    using I = xsimd::batch<std::int32_t, xsimd::avx2>;
    using D = xsimd::batch<double, xsimd::avx2>;

    [[gnu::always_inline]] static F narrow(const D& lo, const D& hi) {
        return _mm256_insertf128_ps(_mm256_castps128_ps256(_mm256_cvtpd_ps(lo)), _mm256_cvtpd_ps(hi), 1);
    }
    [[gnu::always_inline]] static void widen(const I& i, D& lo, D& hi) {
        lo = _mm256_cvtepi32_pd(_mm256_castsi256_si128(i));
        hi = _mm256_cvtepi32_pd(_mm256_extracti128_si256(i, 1));
    }
    [[gnu::always_inline]] static I truncate(const F& x) { return _mm256_cvttps_epi32(x); }
    [[gnu::always_inline]] static F unsignedToFloat(const I& v) {
        return _mm256_add_ps(
            _mm256_mul_ps(_mm256_cvtepi32_ps(_mm256_srli_epi32(v, 16)), _mm256_set1_ps(65536.0f)),
            _mm256_cvtepi32_ps(_mm256_and_si256(v, _mm256_set1_epi32(0xFFFF))));
    }
    [[gnu::always_inline]] static I minimum(const I& a, const I& b) { return _mm256_min_epi32(a, b); }
    [[gnu::always_inline]] static I nextNoise(const I& seed) {
        return _mm256_add_epi32(_mm256_mullo_epi32(seed, _mm256_set1_epi32(static_cast<int>(kNoiseScale))),
                                _mm256_set1_epi32(static_cast<int>(kNoiseOffset)));
    }

    [[gnu::always_inline]] static F lowWords(__m256i v) {
        return _mm256_cvtepi32_ps(_mm256_srai_epi32(_mm256_unpacklo_epi16(v, v), 16));
    }
    [[gnu::always_inline]] static F highWords(__m256i v) {
        return _mm256_cvtepi32_ps(_mm256_srai_epi32(_mm256_unpackhi_epi16(v, v), 16));
    }

    // Where each lane's channel starts, taken once per span.
    struct Bases {
        const std::int16_t* at[8];
    };
    [[gnu::always_inline]] static Bases bases(const std::int16_t* const* base) {
        return Bases{{base[0], base[1], base[2], base[3], base[4], base[5], base[6], base[7]}};
    }

    // As for SSE2, with lanes 0..3 in the low and 4..7 in the high half: the unpacks work within halves.
    // (Gathers were tried: on the processors at hand they cost more than the eight reads.)
    [[gnu::always_inline]] static void taps(const Bases& base, const I& index, F& xm1, F& x0, F& x1, F& x2) {
        alignas(32) std::uint32_t at[8]; // never negative: unsigned, so an address needs no sign extension
        index.store_aligned(reinterpret_cast<std::int32_t*>(at));
        const auto read = [&](int l) {
            const __m128i low = _mm_loadl_epi64(reinterpret_cast<const __m128i*>(base.at[l] + at[l] - 1));
            const __m128i high =
                _mm_loadl_epi64(reinterpret_cast<const __m128i*>(base.at[l + 4] + at[l + 4] - 1));
            return _mm256_inserti128_si256(_mm256_castsi128_si256(low), high, 1);
        };
        const __m256i a = _mm256_unpacklo_epi16(read(0), read(1));
        const __m256i b = _mm256_unpacklo_epi16(read(2), read(3));
        const __m256i lo = _mm256_unpacklo_epi32(a, b);
        const __m256i hi = _mm256_unpackhi_epi32(a, b);
        xm1 = lowWords(lo);
        x0 = highWords(lo);
        x1 = lowWords(hi);
        x2 = highWords(hi);
    }
    [[gnu::always_inline]] static F tap(const Bases& base, const I& index) {
        alignas(32) std::uint32_t at[8]; // never negative: unsigned, so an address needs no sign extension
        index.store_aligned(reinterpret_cast<std::int32_t*>(at));
        __m128i v = _mm_setzero_si128();
        v = _mm_insert_epi16(v, base.at[0][at[0]], 0);
        v = _mm_insert_epi16(v, base.at[1][at[1]], 1);
        v = _mm_insert_epi16(v, base.at[2][at[2]], 2);
        v = _mm_insert_epi16(v, base.at[3][at[3]], 3);
        v = _mm_insert_epi16(v, base.at[4][at[4]], 4);
        v = _mm_insert_epi16(v, base.at[5][at[5]], 5);
        v = _mm_insert_epi16(v, base.at[6][at[6]], 6);
        v = _mm_insert_epi16(v, base.at[7][at[7]], 7);
        return _mm256_cvtepi32_ps(_mm256_cvtepi16_epi32(v));
    }

    [[gnu::always_inline]] static void transpose(F (&rows)[8]) {
        const __m256 t0 = _mm256_unpacklo_ps(rows[0], rows[1]);
        const __m256 t1 = _mm256_unpackhi_ps(rows[0], rows[1]);
        const __m256 t2 = _mm256_unpacklo_ps(rows[2], rows[3]);
        const __m256 t3 = _mm256_unpackhi_ps(rows[2], rows[3]);
        const __m256 t4 = _mm256_unpacklo_ps(rows[4], rows[5]);
        const __m256 t5 = _mm256_unpackhi_ps(rows[4], rows[5]);
        const __m256 t6 = _mm256_unpacklo_ps(rows[6], rows[7]);
        const __m256 t7 = _mm256_unpackhi_ps(rows[6], rows[7]);
        const __m256 u0 = _mm256_shuffle_ps(t0, t2, 0x44);
        const __m256 u1 = _mm256_shuffle_ps(t0, t2, 0xEE);
        const __m256 u2 = _mm256_shuffle_ps(t1, t3, 0x44);
        const __m256 u3 = _mm256_shuffle_ps(t1, t3, 0xEE);
        const __m256 u4 = _mm256_shuffle_ps(t4, t6, 0x44);
        const __m256 u5 = _mm256_shuffle_ps(t4, t6, 0xEE);
        const __m256 u6 = _mm256_shuffle_ps(t5, t7, 0x44);
        const __m256 u7 = _mm256_shuffle_ps(t5, t7, 0xEE);
        rows[0] = _mm256_permute2f128_ps(u0, u4, 0x20);
        rows[1] = _mm256_permute2f128_ps(u1, u5, 0x20);
        rows[2] = _mm256_permute2f128_ps(u2, u6, 0x20);
        rows[3] = _mm256_permute2f128_ps(u3, u7, 0x20);
        rows[4] = _mm256_permute2f128_ps(u0, u4, 0x31);
        rows[5] = _mm256_permute2f128_ps(u1, u5, 0x31);
        rows[6] = _mm256_permute2f128_ps(u2, u6, 0x31);
        rows[7] = _mm256_permute2f128_ps(u3, u7, 0x31);
    }
};
#endif

} // namespace
} // namespace kuvaro::lanes
