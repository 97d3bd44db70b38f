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
      reach_(static_cast<int>(std::ceil(zeroCrossings / cutoff_)) + 1),
      scale_(static_cast<float>(cutoff_ * tableSteps)), table_(zeroCrossings * tableSteps + 2, 0.0f) {
    const double norm = besselI0(kaiserBeta);
    for (int i = 0; i <= zeroCrossings * tableSteps; ++i) {
        const double u = static_cast<double>(i) / tableSteps; // in zero crossings of the scaled sinc
        const double r = u / zeroCrossings;
        const double window = besselI0(kaiserBeta * std::sqrt(std::max(0.0, 1.0 - r * r))) / norm;
        const double sinc = i == 0 ? 1.0 : std::sin(std::numbers::pi * u) / (std::numbers::pi * u);
        table_[i] = static_cast<float>(cutoff_ * sinc * window);
    }
}

Resampler::Taps Resampler::taps(std::int64_t first, std::int64_t last, double x, float* weights) const {
    const auto centre = static_cast<std::int64_t>(std::floor(x));
    const std::int64_t begin = std::max(first, centre - reach_ + 1);
    const std::int64_t end = std::min(last, centre + reach_ + 1);
    const float limit = static_cast<float>(zeroCrossings * tableSteps);
    int count = 0;
    for (std::int64_t n = begin; n < end; ++n, ++count) {
        const float u = std::abs(static_cast<float>(x - static_cast<double>(n))) * scale_;
        if (u >= limit) {
            weights[count] = 0.0f;
            continue;
        }
        const auto i = static_cast<int>(u);
        const float a = u - static_cast<float>(i);
        weights[count] = table_[i] + a * (table_[i + 1] - table_[i]);
    }
    return {begin, std::max(count, 0)};
}

} // namespace kuvaro::own
