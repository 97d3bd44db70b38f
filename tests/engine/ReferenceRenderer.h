// SPDX-License-Identifier: GPL-2.0-or-later
// A deliberately plain renderer for checking the kernels: one frame at a time, a branch for every axis,
// its own interpolation and filter, written from the algorithm's description and sharing no code with the
// engine. It works on a copy of a voice record.
#pragma once

#include "engine/Voice.h"

#include <cstdint>

namespace kuvaro::test {

struct ReferenceAxes {
    bool reverse;
    bool stereo;
    bool resampled;
    bool filtered;
};

// Renders `count` frames into left/right from `offset`, updating the voice and `seed` as a kernel does.
void referenceRender(Voice& voice, const ReferenceAxes& axes, float* left, float* right, std::int32_t offset,
                     std::int32_t count, float rateFactor, std::uint32_t& seed);

// The filter's coefficients from cutoff, resonance and noise amount, by the formulas.
struct ReferenceCoefficients {
    float cutoff, freq, resoScale, resonance, noiseAmount, feedback, k, p, noiseDepth;
};
ReferenceCoefficients referenceCoefficients(float rate, float hz, float resonance, float noise);

} // namespace kuvaro::test
