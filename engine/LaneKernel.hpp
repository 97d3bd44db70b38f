// SPDX-License-Identifier: GPL-2.0-or-later
// The lane kernel template: the frames of a group of voices of one kind, one voice per lane, every lane
// doing the float operations of the one-voice kernels in the same order, so that each lane's results are
// the same bit for bit. Direction and filter mode may differ from lane to lane: the direction is in each
// lane's step, and the eight filter modes only combine the same stage outputs differently: a group of one
// mode has a kernel for it, a group of mixed modes chooses each lane's output by masks. Included by one file
// per instruction set; internal linkage throughout. RT.
#pragma once

#include "engine/LaneKernels.h"
#include "engine/LaneOps.hpp"

namespace kuvaro::lanes {
namespace {

template <class A> struct Lanes {
    using F = xsimd::batch<float, A>;
    using I = xsimd::batch<std::int32_t, A>;
    using D = xsimd::batch<double, A>;
    using M = xsimd::batch_bool<float, A>;
    using Ops = LaneOps<A>;
    static constexpr int kWidth = static_cast<int>(F::size);
    static constexpr int kHalf = static_cast<int>(D::size);
    static_assert(kWidth == 2 * kHalf && kWidth <= kMaxLanes);

    [[gnu::always_inline]] static M mask(const std::int32_t* bits) {
        return M(xsimd::bitwise_cast<F>(I::load_unaligned(bits)).data);
    }

    // Catmull-Rom through the four taps around each lane's frame, at each lane's fraction t.
    [[gnu::always_inline]] static F interpolate(const typename Ops::Bases& base, const I& index, const F& t) {
        const F scale(1.0f / 32768.0f);
        F xm1;
        F x0;
        F x1;
        F x2;
        Ops::taps(base, index, xm1, x0, x1, x2);
        xm1 = xm1 * scale;
        x0 = x0 * scale;
        x1 = x1 * scale;
        x2 = x2 * scale;
        const F c1 = (x1 - xm1) * F(0.5f);
        const F c2 = xm1 - F(2.5f) * x0 + F(2.0f) * x1 - F(0.5f) * x2;
        const F c3 = F(1.5f) * (x0 - x1) + (x2 - xm1) * F(0.5f);
        return x0 + t * (c1 + t * (c2 + t * c3));
    }
};

// The voices' filter coefficients and modes, per lane.
template <class A> struct LaneFilter {
    using F = typename Lanes<A>::F;
    using I = typename Lanes<A>::I;
    using M = typename Lanes<A>::M;
    F feedback, k, p, noiseDepth;
    M slope, type0, type1, type2;

    // One frame through one channel, with the seed already stepped for it. Mode 0..7 when every lane has
    // that mode, kMixedModes to choose each lane's by its masks.
    template <int Mode> [[gnu::always_inline]] F run(const F& u, const I& seed, FilterStages<F>& ch) const {
        const StageOutputs<F> o =
            runStages(ch, u, Lanes<A>::Ops::unsignedToFloat(seed), feedback, k, p, noiseDepth);
        if constexpr (Mode != kMixedModes) {
            return modeOutput<Mode>(o);
        } else {
            // Low s2 | s4, high x - low, band 2 s4 - 2 s2 | x - s2 + s3 - s1, notch x + s3 | x + s1.
            const F low = xsimd::select(slope, modeOutput<1>(o), modeOutput<0>(o));
            const F high = o.x - low;
            const F band = xsimd::select(slope, modeOutput<5>(o), modeOutput<4>(o));
            const F notch = o.x + xsimd::select(slope, o.s1, o.s3);
            return xsimd::select(type0, low, xsimd::select(type1, high, xsimd::select(type2, band, notch)));
        }
    }
};

// Pass one over a span: each lane's frames read, interpolated and scaled by its gliding gain, stored into
// the scratch for the filter or the sums.
template <class A, bool Stereo, bool Resampled>
[[gnu::always_inline]] inline void readSpan(LaneGroup& g, float* scratch, std::int32_t first,
                                            std::int32_t span) {
    using L = Lanes<A>;
    using F = typename L::F;
    using I = typename L::I;
    using D = typename L::D;
    using Ops = typename L::Ops;
    constexpr int H = L::kHalf;

    D pos0 = D::load_unaligned(g.position);
    D pos1 = D::load_unaligned(g.position + H);
    const D step0 = D::load_unaligned(g.step);
    const D step1 = D::load_unaligned(g.step + H);
    I index = I::load_unaligned(g.index);
    const I indexStep = I::load_unaligned(g.indexStep);
    const I lastIndex = I::load_unaligned(g.lastIndex);
    F gain = F::load_unaligned(g.gain);
    const F target = F::load_unaligned(g.target);
    const F glide(g.glide);
    const F scale(1.0f / 32768.0f);
    const typename Ops::Bases base0 = Ops::bases(g.channel0);
    const typename Ops::Bases base1 = Ops::bases(g.channel1);

    constexpr int W = L::kWidth;
    float* out0 = scratch + static_cast<std::ptrdiff_t>(first) * W;
    float* out1 = out0 + static_cast<std::ptrdiff_t>(kLaneWindow) * W;
    for (std::int32_t j = 0; j < span; ++j) {
        F y0;
        F y1;
        if constexpr (Resampled) {
            const I i = Ops::minimum(Ops::truncate(Ops::narrow(pos0, pos1)), lastIndex);
            D i0;
            D i1;
            Ops::widen(i, i0, i1);
            const F t = Ops::narrow(pos0 - i0, pos1 - i1);
            pos0 = pos0 + step0;
            pos1 = pos1 + step1;
            y0 = L::interpolate(base0, i, t);
            if constexpr (Stereo) {
                y1 = L::interpolate(base1, i, t);
            }
        } else {
            y0 = Ops::tap(base0, index) * scale;
            if constexpr (Stereo) {
                y1 = Ops::tap(base1, index) * scale;
            }
            index = index + indexStep;
        }
        (y0 * gain).store_unaligned(out0 + static_cast<std::ptrdiff_t>(j) * W);
        if constexpr (Stereo) {
            (y1 * gain).store_unaligned(out1 + static_cast<std::ptrdiff_t>(j) * W);
        }
        gain = gain + glide * (target - gain);
    }
    pos0.store_unaligned(g.position);
    pos1.store_unaligned(g.position + H);
    index.store_unaligned(g.index);
    gain.store_unaligned(g.gain);
}

// Pass two: the filter over the gained frames in place, both channels' recursions side by side.
template <class A, bool Stereo, int Mode>
[[gnu::always_inline]] inline void filterSpan(LaneGroup& g, float* scratch, std::int32_t first,
                                              std::int32_t span) {
    using L = Lanes<A>;
    using F = typename L::F;
    using I = typename L::I;
    using Ops = typename L::Ops;
    constexpr int W = L::kWidth;
    constexpr int channels = Stereo ? 2 : 1;

    const LaneFilter<A> filter{F::load_unaligned(g.feedback), F::load_unaligned(g.k),
                               F::load_unaligned(g.p),        F::load_unaligned(g.noiseDepth),
                               L::mask(g.slopeMask),          L::mask(g.typeMask[0]),
                               L::mask(g.typeMask[1]),        L::mask(g.typeMask[2])};
    I seed = I::load_unaligned(reinterpret_cast<const std::int32_t*>(g.seed));
    FilterStages<F> channel[2];
    for (int ch = 0; ch < channels; ++ch) {
        for (int s = 0; s < 4; ++s) {
            channel[ch].stage[s] = F::load_unaligned(g.stage[ch][s]);
        }
        channel[ch].prevInput = F::load_unaligned(g.prevInput[ch]);
    }
    for (std::int32_t j = 0; j < span; ++j) {
        float* frame = scratch + static_cast<std::ptrdiff_t>(first + j) * W;
        for (int ch = 0; ch < channels; ++ch) {
            float* at = frame + static_cast<std::ptrdiff_t>(ch) * kLaneWindow * W;
            seed = Ops::nextNoise(seed);
            filter.template run<Mode>(F::load_unaligned(at), seed, channel[ch]).store_unaligned(at);
        }
    }
    seed.store_unaligned(reinterpret_cast<std::int32_t*>(g.seed));
    for (int ch = 0; ch < channels; ++ch) {
        for (int s = 0; s < 4; ++s) {
            channel[ch].stage[s].store_unaligned(g.stage[ch][s]);
        }
        channel[ch].prevInput.store_unaligned(g.prevInput[ch]);
    }
}

// `span` frames of every lane from window frame `first`; no lane meets a chunk end inside them.
template <class A, bool Stereo, bool Filtered, bool Resampled, int Mode>
void renderSpan(LaneGroup& g, float* scratch, std::int32_t first, std::int32_t span) {
    readSpan<A, Stereo, Resampled>(g, scratch, first, span);
    if constexpr (Filtered) {
        filterSpan<A, Stereo, Mode>(g, scratch, first, span);
    }
}

// A window: spans up to the nearest chunk end of any live lane, each lane's chunk end handled after the
// span that reaches it.
template <class A, bool Stereo, bool Filtered, bool Resampled, int Mode>
void renderWindow(LaneGroup& g, std::int32_t frames, float* scratch) {
    // Each lane reads a stream of its own, more streams than a processor's prefetcher follows: ask for the
    // two lines a window ahead now, while the other groups render.
    for (int l = 0; l < g.lanes; ++l) {
        const double step = Resampled ? g.step[l] : g.indexStep[l];
        for (const int lines : {1, 2}) {
            const std::ptrdiff_t at =
                static_cast<std::ptrdiff_t>(g.position[l] + step * (kLaneWindow + frames)) +
                (step < 0 ? -32 : 32) * (lines - 1);
            if (at >= 0 && at <= g.lastIndex[l]) {
                __builtin_prefetch(g.channel0[l] + at);
                if constexpr (Stereo) {
                    __builtin_prefetch(g.channel1[l] + at);
                }
            }
        }
    }
    std::int32_t done = 0;
    while (done < frames) {
        std::int32_t span = frames - done;
        bool any = false;
        for (int l = 0; l < g.lanes; ++l) {
            if (g.live[l]) {
                span = g.chunkLeft[l] < span ? g.chunkLeft[l] : span;
                any = true;
            }
        }
        if (!any) {
            return;
        }
        renderSpan<A, Stereo, Filtered, Resampled, Mode>(g, scratch, done, span);
        done += span;
        for (int l = 0; l < g.lanes; ++l) {
            if (!g.live[l]) {
                continue;
            }
            g.rendered[l] += span;
            g.chunkLeft[l] -= span;
            if (g.chunkLeft[l] == 0) {
                g.endChunk(l);
                if (g.ended[l]) {
                    g.storeLane(l);
                    g.parkLane(l);
                }
            }
        }
    }
}

template <class A>
void spread(const float* scratch, int lanes, int channels, const std::int32_t* rendered, float* const* rows) {
    using F = typename Lanes<A>::F;
    constexpr int W = Lanes<A>::kWidth;
    std::int32_t common = kLaneWindow;
    for (int l = 0; l < lanes; ++l) {
        common = rendered[l] < common ? rendered[l] : common;
    }
    for (int ch = 0; ch < channels; ++ch) {
        const float* from = scratch + static_cast<std::ptrdiff_t>(ch) * kLaneWindow * W;
        std::int32_t f = 0;
        for (; f + W <= common; f += W) {
            F block[W];
            for (int r = 0; r < W; ++r) {
                block[r] = F::load_unaligned(from + static_cast<std::ptrdiff_t>(f + r) * W);
            }
            Lanes<A>::Ops::transpose(block);
            for (int l = 0; l < lanes; ++l) {
                block[l].store_unaligned(rows[2 * l + ch] + f);
            }
        }
        for (int l = 0; l < lanes; ++l) {
            for (std::int32_t g = f; g < rendered[l]; ++g) {
                rows[2 * l + ch][g] = from[static_cast<std::ptrdiff_t>(g) * W + l];
            }
        }
    }
}

template <class A>
void spreadAdd(const float* scratch, int lanes, int channels, const std::int32_t* rendered,
               float* const* outs) {
    using F = typename Lanes<A>::F;
    constexpr int W = Lanes<A>::kWidth;
    std::int32_t common = kLaneWindow;
    std::int32_t longest = 0;
    for (int l = 0; l < lanes; ++l) {
        common = rendered[l] < common ? rendered[l] : common;
        longest = rendered[l] > longest ? rendered[l] : longest;
    }
    const float* from[2] = {scratch, scratch + static_cast<std::ptrdiff_t>(kLaneWindow) * W};
    std::int32_t f = 0;
    for (; f + W <= common; f += W) {
        F block[2][W];
        for (int ch = 0; ch < channels; ++ch) {
            for (int r = 0; r < W; ++r) {
                block[ch][r] = F::load_unaligned(from[ch] + static_cast<std::ptrdiff_t>(f + r) * W);
            }
            Lanes<A>::Ops::transpose(block[ch]);
        }
        for (int l = 0; l < lanes; ++l) {
            for (int side = 0; side < 2; ++side) {
                float* to = outs[2 * l + side] + f;
                (F::load_unaligned(to) + block[channels == 2 ? side : 0][l]).store_unaligned(to);
            }
        }
    }
    for (std::int32_t g = f; g < longest; ++g) {
        for (int l = 0; l < lanes; ++l) {
            if (g >= rendered[l]) {
                continue;
            }
            for (int side = 0; side < 2; ++side) {
                outs[2 * l + side][g] +=
                    from[channels == 2 ? side : 0][static_cast<std::ptrdiff_t>(g) * W + l];
            }
        }
    }
}

template <class A> void accumulate(float* to, const float* from, std::int32_t n) {
    using F = typename Lanes<A>::F;
    constexpr int W = Lanes<A>::kWidth;
    std::int32_t f = 0;
    for (; f + W <= n; f += W) {
        (F::load_unaligned(to + f) + F::load_unaligned(from + f)).store_unaligned(to + f);
    }
    for (; f < n; ++f) {
        to[f] += from[f];
    }
}

// A kind's kernels for each filter mode, and for groups of mixed modes; an unfiltered kind has one.
template <class A, bool Stereo, bool Filtered, bool Resampled>
constexpr LaneModeKernels kModes = {
    renderWindow<A, Stereo, Filtered, Resampled, Filtered ? 0 : kMixedModes>,
    renderWindow<A, Stereo, Filtered, Resampled, Filtered ? 1 : kMixedModes>,
    renderWindow<A, Stereo, Filtered, Resampled, Filtered ? 2 : kMixedModes>,
    renderWindow<A, Stereo, Filtered, Resampled, Filtered ? 3 : kMixedModes>,
    renderWindow<A, Stereo, Filtered, Resampled, Filtered ? 4 : kMixedModes>,
    renderWindow<A, Stereo, Filtered, Resampled, Filtered ? 5 : kMixedModes>,
    renderWindow<A, Stereo, Filtered, Resampled, Filtered ? 6 : kMixedModes>,
    renderWindow<A, Stereo, Filtered, Resampled, Filtered ? 7 : kMixedModes>,
    renderWindow<A, Stereo, Filtered, Resampled, kMixedModes>,
};

template <class A>
constexpr LaneKernelTable kTable = {
    Lanes<A>::kWidth,
    {
        kModes<A, false, false, false>,
        kModes<A, false, false, true>,
        kModes<A, false, true, false>,
        kModes<A, false, true, true>,
        kModes<A, true, false, false>,
        kModes<A, true, false, true>,
        kModes<A, true, true, false>,
        kModes<A, true, true, true>,
    },
    spread<A>,
    spreadAdd<A>,
    accumulate<A>,
};

} // namespace
} // namespace kuvaro::lanes
