// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once

#include "stretch/SignalMeasures.h"
#include "stretch/TestMaterial.h"

#include <algorithm>
#include <cmath>
#include <complex>
#include <numbers>
#include <vector>

// What a listener hears in a stretch, measured against material whose correct answer is known.
namespace kuvaro::test {

struct PartialScore {
    double worstCents; // of the partials that stand clear of their neighbours
    double offDb;      // energy away from every expected partial, re all of it
};

// The steady middle of x through one long Blackman-Harris window (sidelobes 92 dB down): each expected
// partial (frequency x pitch) that is within 40 dB of the strongest and at least 12 bins from any other is
// found as the highest bin near it, placed between bins by a parabola through the log levels; the energy
// within 6 bins of any expected partial counts as on the partials, the rest from 15 Hz up as off them.
inline PartialScore scorePartials(const std::vector<float>& x, double rate,
                                  const std::vector<Partial>& partials, double pitch) {
    std::size_t size = 4096;
    while (size * 2 <= x.size() * 7 / 10 && size < 65536) {
        size *= 2;
    }
    const std::size_t start = (x.size() - std::min(size, x.size())) / 2;
    std::vector<std::complex<double>> block(size);
    for (std::size_t i = 0; i < size; ++i) {
        const double a = 2.0 * std::numbers::pi * static_cast<double>(i) / static_cast<double>(size);
        const double w =
            0.35875 - 0.48829 * std::cos(a) + 0.14128 * std::cos(2 * a) - 0.01168 * std::cos(3 * a);
        block[i] = start + i < x.size() ? w * x[start + i] : 0.0;
    }
    fft(block);
    const std::size_t bins = size / 2;
    std::vector<double> power(bins);
    for (std::size_t k = 0; k < bins; ++k) {
        power[k] = std::norm(block[k]);
    }
    const double binHz = rate / static_cast<double>(size);
    std::vector<bool> on(bins, false);
    double strongest = 0.0;
    for (const Partial& p : partials) {
        strongest = std::max(strongest, p.amplitude);
        const double centre = p.frequency * pitch / binHz;
        for (auto k = static_cast<std::ptrdiff_t>(centre) - 6; k <= static_cast<std::ptrdiff_t>(centre) + 7;
             ++k) {
            if (k >= 0 && k < static_cast<std::ptrdiff_t>(bins)) {
                on[static_cast<std::size_t>(k)] = true;
            }
        }
    }
    double total = 0.0, off = 0.0;
    for (auto k = static_cast<std::size_t>(15.0 / binHz); k < bins; ++k) {
        total += power[k];
        off += on[k] ? 0.0 : power[k];
    }
    PartialScore score{0.0, 10.0 * std::log10(std::max(off, 1e-30) / std::max(total, 1e-30))};
    for (const Partial& p : partials) {
        const double f = p.frequency * pitch;
        if (p.amplitude < 0.01 * strongest || f > 0.45 * rate) {
            continue;
        }
        double gap = 1e9;
        for (const Partial& q : partials) {
            if (&q != &p) {
                gap = std::min(gap, std::abs(q.frequency * pitch - f) / binHz);
            }
        }
        if (gap < 12.0) {
            continue;
        }
        // Within half the way to the neighbour and no more than 50 cents.
        const double reach =
            std::max(3.0, std::min(0.45 * gap, f * (std::pow(2.0, 50.0 / 1200.0) - 1.0) / binHz));
        const double centre = f / binHz;
        std::size_t best = static_cast<std::size_t>(std::lround(centre));
        for (auto k = static_cast<std::size_t>(std::max(1.0, std::ceil(centre - reach)));
             k <= static_cast<std::size_t>(centre + reach) && k + 1 < bins; ++k) {
            if (power[k] > power[best]) {
                best = k;
            }
        }
        const double a = std::log(power[best - 1] + 1e-30), b = std::log(power[best] + 1e-30),
                     c = std::log(power[best + 1] + 1e-30);
        const double denominator = a - 2.0 * b + c;
        const double delta = denominator < 0.0 ? std::clamp(0.5 * (a - c) / denominator, -0.5, 0.5) : 0.0;
        const double found = (static_cast<double>(best) + delta) * binHz;
        score.worstCents = std::max(score.worstCents, std::abs(1200.0 * std::log2(found / f)));
    }
    return score;
}

struct HitScore {
    double worstOnsetMs = 0.0;    // largest distance of a hit's onset from the reference's
    double worstRiseMs = 0.0;     // largest difference of a hit's 10 % .. 90 % rise from the reference's
    double worstPreEchoDb = -200; // loudest sound before a hit where the reference is silent, re the hit
    double worstPeakDb = 0.0;     // largest loss of a hit's peak against the reference's (negative)
};

// Each hit of the grid in the conversion against the direct render at the new tempo: where its level first
// reaches half its peak, how long it takes from 10 % to 90 % of the peak, what sounds in the silence before
// it (from 20 ms before the reference's onset, or 2 ms after the previous hit ended, to 1.5 ms before the
// onset), and how loud its peak is.
inline HitScore scoreHits(const std::vector<float>& x, const std::vector<float>& reference,
                          const std::vector<Hit>& hits, double stretch, double rate) {
    HitScore score;
    const auto ms = [rate](double v) { return static_cast<std::ptrdiff_t>(std::lround(v * 0.001 * rate)); };
    const auto n = static_cast<std::ptrdiff_t>(std::min(x.size(), reference.size()));
    std::ptrdiff_t previousEnd = -ms(1000.0);
    for (const Hit& hit : hits) {
        const std::ptrdiff_t at = std::llround(hit.time * stretch * rate);
        const std::ptrdiff_t begin = std::max<std::ptrdiff_t>({0, at - ms(20.0), previousEnd + ms(2.0)});
        const std::ptrdiff_t end = std::min(n, at + ms(20.0));
        previousEnd =
            at + static_cast<std::ptrdiff_t>((hit.kind == HitKind::Click ? 0.002 : hitSeconds) * rate);
        if (end - begin < ms(5.0)) {
            continue;
        }
        struct Shape {
            double onset, rise, peak;
        };
        const auto shape = [&](const std::vector<float>& s) {
            float peak = 0.0f;
            for (std::ptrdiff_t i = begin; i < end; ++i) {
                peak = std::max(peak, std::abs(s[i]));
            }
            double ten = -1.0, half = -1.0, ninety = -1.0;
            for (std::ptrdiff_t i = begin; i < end && ninety < 0.0; ++i) {
                const float v = std::abs(s[i]);
                if (ten < 0.0 && v >= 0.1f * peak) {
                    ten = static_cast<double>(i);
                }
                if (half < 0.0 && v >= 0.5f * peak) {
                    half = static_cast<double>(i);
                }
                if (v >= 0.9f * peak) {
                    ninety = static_cast<double>(i);
                }
            }
            return Shape{half, ninety - ten, static_cast<double>(peak)};
        };
        const Shape got = shape(x), wanted = shape(reference);
        score.worstOnsetMs = std::max(score.worstOnsetMs, 1000.0 * std::abs(got.onset - wanted.onset) / rate);
        score.worstRiseMs = std::max(score.worstRiseMs, 1000.0 * std::abs(got.rise - wanted.rise) / rate);
        score.worstPeakDb = std::min(
            score.worstPeakDb, 20.0 * std::log10(std::max(got.peak, 1e-9) / std::max(wanted.peak, 1e-9)));
        const std::ptrdiff_t quietEnd = at - ms(1.5);
        if (quietEnd - begin >= ms(3.0)) {
            const double before = rms(x, static_cast<std::size_t>(begin), static_cast<std::size_t>(quietEnd));
            const double level =
                rms(reference, static_cast<std::size_t>(at), static_cast<std::size_t>(at + ms(5.0)));
            score.worstPreEchoDb = std::max(
                score.worstPreEchoDb, 20.0 * std::log10(std::max(before, 1e-12) / std::max(level, 1e-12)));
        }
    }
    return score;
}

// Level of what is left of a tone that a shift carried above the Nyquist frequency, in dB re the tone.
inline double aliasDb(const std::vector<float>& out, const std::vector<float>& in) {
    const double left = rms(out, out.size() / 10, out.size() - out.size() / 10);
    return 20.0 * std::log10(std::max(left, 1e-12) / rms(in, 0, in.size()));
}

} // namespace kuvaro::test
