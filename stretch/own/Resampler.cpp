// SPDX-License-Identifier: GPL-2.0-or-later
#include "stretch/own/Resampler.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace kuvaro::own {
namespace {

// Zero crossings of the sinc either side, and the Kaiser window's shape: about 90 dB down in the stop band,
// with a transition band of a few percent of the Nyquist frequency below the cutoff.
constexpr int zeroCrossings = 24;
constexpr double kaiserBeta = 9.0;
constexpr int tableSteps = 512; // per zero crossing
constexpr int phases = 512;     // rows of the kernel per frame
constexpr double passBand = 0.95;

double besselI0(double x) {
    double sum = 1.0, term = 1.0;
    for (int k = 1; k < 50; ++k) {
        term *= (x / (2.0 * k)) * (x / (2.0 * k));
        sum += term;
        if (term < 1e-12 * sum) {
            break;
        }
    }
    return sum;
}

} // namespace

Resampler::Resampler(double step)
    : cutoff_(passBand * std::min(1.0, 1.0 / step)),
      reach_(static_cast<int>(std::ceil(zeroCrossings / cutoff_)) + 1), width_(2 * reach_),
      rows_(static_cast<std::size_t>(phases + 1) * width_, 0.0f) {
    // The windowed sinc, finely tabulated in zero crossings of the scaled sinc.
    std::vector<float> table(zeroCrossings * tableSteps + 2, 0.0f);
    const double norm = besselI0(kaiserBeta);
    for (int i = 0; i <= zeroCrossings * tableSteps; ++i) {
        const double u = static_cast<double>(i) / tableSteps;
        const double r = u / zeroCrossings;
        const double window = besselI0(kaiserBeta * std::sqrt(std::max(0.0, 1.0 - r * r))) / norm;
        const double sinc = i == 0 ? 1.0 : std::sin(std::numbers::pi * u) / (std::numbers::pi * u);
        table[i] = static_cast<float>(cutoff_ * sinc * window);
    }
    // Row p, tap j: the frame reach - 1 - j before the one at or below a position p / phases past it.
    const double scale = cutoff_ * tableSteps;
    const double limit = zeroCrossings * tableSteps;
    for (int p = 0; p <= phases; ++p) {
        const double fraction = static_cast<double>(p) / phases;
        for (int j = 0; j < width_; ++j) {
            const double u = std::abs(fraction + (reach_ - 1 - j)) * scale;
            if (u < limit) {
                const auto i = static_cast<int>(u);
                const double a = u - i;
                rows_[static_cast<std::size_t>(p) * width_ + j] =
                    static_cast<float>(table[i] + a * (table[i + 1] - table[i]));
            }
        }
    }
}

Resampler::Taps Resampler::taps(std::int64_t first, std::int64_t last, double x, float* weights) const {
    const auto centre = static_cast<std::int64_t>(std::floor(x));
    const std::int64_t from = centre - reach_ + 1;
    const std::int64_t begin = std::max(first, from);
    const std::int64_t end = std::min(last, centre + reach_ + 1);
    const double position = (x - static_cast<double>(centre)) * phases;
    const int p = std::min(static_cast<int>(position), phases - 1);
    const auto a = static_cast<float>(position - p);
    const float* lower = rows_.data() + static_cast<std::size_t>(p) * width_ + (begin - from);
    const float* upper = lower + width_;
    const int count = static_cast<int>(std::max<std::int64_t>(0, end - begin));
    for (int n = 0; n < count; ++n) {
        weights[n] = lower[n] + a * (upper[n] - lower[n]);
    }
    return {begin, count};
}

} // namespace kuvaro::own
