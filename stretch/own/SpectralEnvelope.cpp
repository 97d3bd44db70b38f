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
// No gain beyond about 40 dB either way: where the outline is far down (above the band, or in silence) a
// shifted formant must not lift noise into the audible range.
constexpr float maxLogGain = 4.6f;

} // namespace

SpectralEnvelope::SpectralEnvelope(int size, double sampleRate, double resolutionHz)
    : fft_(size), cutoff_(std::clamp(static_cast<int>(sampleRate / resolutionHz), 4, size / 4)),
      logSpectrum_(fft_.bins()), cepstrum_(size), re_(fft_.bins()), im_(fft_.bins()), envelope_(fft_.bins()) {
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
