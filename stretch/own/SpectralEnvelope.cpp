// SPDX-License-Identifier: GPL-2.0-or-later
#include "stretch/own/SpectralEnvelope.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace kuvaro::own {
namespace {

// The outline follows the peaks of the partials rather than the valleys between them: a few rounds in which
// every bin below the outline is raised to it before smoothing again.
constexpr int rounds = 3;
// Before that, the spectrum is drawn over the partials' tops. Each bin's neighbourhood reaches this share of
// the resolution either side; the tops are the bins above both neighbours and within topDrop (15 dB, in
// natural log units of magnitude) of their neighbourhood's highest, so that the skirts of a formant count
// but the leakage in a valley does not. Straight lines between the tops follow a formant's skirt between
// sparse partials, and a share of the neighbourhood's highest keeps the outline up where the formant's
// peak lies between two of them.
constexpr double reachShare = 0.7;
constexpr float topDrop = 15.0f / 8.686f;
constexpr float heldShare = 0.3f;
// No gain beyond about 40 dB either way: where the outline is far down (above the band, or in silence) a
// shifted formant must not lift noise into the audible range.
constexpr float maxLogGain = 4.6f;

} // namespace

SpectralEnvelope::SpectralEnvelope(int size, double sampleRate, double resolutionHz)
    : fft_(size), cutoff_(std::clamp(static_cast<int>(sampleRate / resolutionHz), 4, size / 4)),
      reach_(static_cast<int>(reachShare * resolutionHz * size / sampleRate)), logSpectrum_(fft_.bins()),
      cepstrum_(size), re_(fft_.bins()), im_(fft_.bins()), envelope_(fft_.bins()), before_(fft_.bins()),
      after_(fft_.bins()) {}

// The highest of each bin's 2 x reach + 1 neighbours, in blocks of that width: within a block the highest
// from the block's start up to each bin and from each bin to the block's end; a window spans at most two
// blocks, and its highest is the later part of one and the earlier part of the next. Then the tops joined by
// lines, mixed with that highest.
void SpectralEnvelope::drawOverTops() {
    if (reach_ < 1) {
        return;
    }
    const int bins = fft_.bins();
    const int width = 2 * reach_ + 1;
    for (int start = 0; start < bins; start += width) {
        const int end = std::min(bins, start + width);
        before_[start] = logSpectrum_[start];
        for (int k = start + 1; k < end; ++k) {
            before_[k] = std::max(before_[k - 1], logSpectrum_[k]);
        }
        after_[end - 1] = logSpectrum_[end - 1];
        for (int k = end - 2; k >= start; --k) {
            after_[k] = std::max(after_[k + 1], logSpectrum_[k]);
        }
    }
    for (int k = 0; k < bins; ++k) {
        const int low = std::max(0, k - reach_);
        const int high = std::min(bins - 1, k + reach_);
        envelope_[k] = std::max(after_[low], before_[high]);
    }
    // The highest bin of all is always a top, so there is at least one.
    int last = -1;
    for (int k = 0; k < bins; ++k) {
        const float v = logSpectrum_[k];
        const bool top = v >= envelope_[k] - topDrop && (k == 0 || v >= logSpectrum_[k - 1]) &&
                         (k + 1 == bins || v >= logSpectrum_[k + 1]);
        if (!top) {
            continue;
        }
        if (last < 0) {
            std::fill(logSpectrum_.begin(), logSpectrum_.begin() + k, v);
        } else {
            const float from = logSpectrum_[last];
            const float slope = (v - from) / static_cast<float>(k - last);
            for (int j = last + 1; j < k; ++j) {
                logSpectrum_[j] = from + slope * static_cast<float>(j - last);
            }
        }
        last = k;
    }
    std::fill(logSpectrum_.begin() + last + 1, logSpectrum_.end(), logSpectrum_[last]);
    for (int k = 0; k < bins; ++k) {
        logSpectrum_[k] += heldShare * (envelope_[k] - logSpectrum_[k]);
    }
}

void SpectralEnvelope::shiftGains(const float* power, double factor, float* gains) {
    const int bins = fft_.bins();
    const int size = fft_.size();
    float peak = 0.0f;
    for (int k = 0; k < bins; ++k) {
        peak = std::max(peak, power[k]);
    }
    if (!(peak > 0.0f)) {
        std::fill(gains, gains + bins, 1.0f);
        return;
    }
    const float floor = peak * 1e-10f;
    for (int k = 0; k < bins; ++k) {
        logSpectrum_[k] = 0.5f * std::log(std::max(power[k], floor));
    }
    drawOverTops();
    std::fill(im_.begin(), im_.end(), 0.0f);
    for (int round = 0; round < rounds; ++round) {
        // The log spectrum is real and even, so its cepstrum is real and even too: the inverse transform of
        // the log magnitudes, kept up to the cutoff quefrency with a short taper, and transformed back.
        fft_.inverse(logSpectrum_.data(), im_.data(), cepstrum_.data());
        const float scale = 1.0f / static_cast<float>(size);
        for (int n = 0; n < size; ++n) {
            const int q = std::min(n, size - n);
            float w = 0.0f;
            if (q <= cutoff_) {
                w = q > cutoff_ * 3 / 4
                        ? 0.5f + 0.5f * std::cos(static_cast<float>(std::numbers::pi) *
                                                 static_cast<float>(q - cutoff_ * 3 / 4) /
                                                 static_cast<float>(cutoff_ - cutoff_ * 3 / 4 + 1))
                        : 1.0f;
            }
            cepstrum_[n] *= w * scale;
        }
        fft_.forward(cepstrum_.data(), re_.data(), im_.data());
        std::copy(re_.begin(), re_.end(), envelope_.begin());
        std::fill(im_.begin(), im_.end(), 0.0f);
        if (round + 1 < rounds) {
            for (int k = 0; k < bins; ++k) {
                logSpectrum_[k] = std::max(logSpectrum_[k], envelope_[k]);
            }
        }
    }
    const float step = static_cast<float>(1.0 / factor);
    for (int k = 0; k < bins; ++k) {
        const float source = std::min(static_cast<float>(k) * step, static_cast<float>(bins - 1));
        const auto i = std::min(static_cast<int>(source), bins - 2);
        const float a = source - static_cast<float>(i);
        const float wanted = envelope_[i] + a * (envelope_[i + 1] - envelope_[i]);
        gains[k] = std::exp(std::clamp(wanted - envelope_[k], -maxLogGain, maxLogGain));
    }
}

} // namespace kuvaro::own
