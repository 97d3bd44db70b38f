// SPDX-License-Identifier: GPL-2.0-or-later
// The 16 render kernels: one algorithm specialised along direction, channel layout, rate mode and filter.
// Threads: RT, block processing calls them; they only read the voice, the sample and the noise seed it is
// given.
#pragma once

#include "engine/Voice.h"

namespace kuvaro {

struct KernelChoice {
    bool reverse;
    bool stereo;
    bool resampled;
    bool filtered;
};

// The kernel number 1..16 of a choice: 1 is mono, forward, direct and unfiltered; the filter adds 1, stereo
// 2, reverse 4 and resampling 8.
int kernelNumber(const KernelChoice& choice);
// The choice a kernel number 1..16 stands for.
constexpr KernelChoice choiceOf(int number) {
    const int bits = number - 1;
    return KernelChoice{(bits & 4) != 0, (bits & 2) != 0, (bits & 8) != 0, (bits & 1) != 0};
}

// The kernel for a choice, and by number (1..16).
RenderKernel chooseKernel(const KernelChoice& choice);
RenderKernel kernelByNumber(int number);

// The play position brought into the sample, by the rule a kernel applies after its boundaries: forward
// positions lie in [0, len), reverse ones in (0, len]. Only needed when a start lies outside (Start 1.0
// forward, End 0 reverse) or when one frame steps further than a whole sample.
double foldIntoSample(double position, double len, bool reverse);
inline bool insideSample(double position, double len, bool reverse) {
    return reverse ? position > 0.0 && position <= len : position >= 0.0 && position < len;
}

} // namespace kuvaro
