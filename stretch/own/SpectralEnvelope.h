// SPDX-License-Identifier: GPL-2.0-or-later
// The smooth outline of a spectrum (its formants) by cepstral liftering, and the per-bin gains that move that
// outline by a frequency factor while the partials underneath stay where they are.
// Threads: CT, one envelope estimator a conversion, on the conversion's thread.
#pragma once

#include "stretch/own/RealFft.h"

#include <vector>

namespace kuvaro::own {

class SpectralEnvelope {
public:
    // size: the frames' transform size; the outline keeps detail coarser than `resolutionHz`.
    SpectralEnvelope(int size, double sampleRate, double resolutionHz);

    // power: size / 2 + 1 bins of squared magnitude. gains: the factor for each bin that turns the outline
    // at frequency f into the outline at f / factor.
    void shiftGains(const float* power, double factor, float* gains);

private:
    void drawOverTops(); // logSpectrum_ drawn over the partials' tops

    RealFft fft_;
    int cutoff_; // highest quefrency kept, in frames
    int reach_;  // bins either side of each bin that its neighbourhood reaches
    std::vector<float> logSpectrum_, cepstrum_, re_, im_, envelope_, before_, after_;
};

} // namespace kuvaro::own
