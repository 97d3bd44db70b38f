// SPDX-License-Identifier: GPL-2.0-or-later
#include "tools/demo/dsp/Filter.h"

#include "tools/demo/dsp/Oscillator.h"

#include <algorithm>
#include <cmath>

namespace kuvaro::demo {

// Turns cutoff and resonance into coefficients, then filters one sample per call. Setting them
// leaves the filter memory alone, so the cutoff can move mid-note. Each process or lowPass call
// advances that memory, so call one output method once per frame.
void StateVariableFilter::set(double hz, double q, double rate) {
    // The tangent below grows without bound at half the sample rate, so the cutoff stops just
    // short of it.
    const double cutoff = std::clamp(hz, 10.0, 0.49 * rate);
    g_ = std::tan(kPi * cutoff / rate);
    k_ = 1.0 / std::max(q, 0.05);
    a1_ = 1.0 / (1.0 + g_ * (g_ + k_));
    a2_ = g_ * a1_;
    a3_ = g_ * a2_;
}

SvfOutput StateVariableFilter::process(double input) {
    const double v3 = input - ic2_;
    const double v1 = a1_ * ic1_ + a2_ * v3;
    const double v2 = ic2_ + a2_ * ic1_ + a3_ * v3;
    // Updates the two integrator memories for the next sample, after both outputs have been solved
    // from the old values.
    ic1_ = 2.0 * v1 - ic1_;
    ic2_ = 2.0 * v2 - ic2_;
    // The high output is what remains, so low + k_ * band + high equals the input.
    return {v2, v1, input - k_ * v1 - v2};
}

void OnePole::set(double hz, double rate) {
    coefficient_ = 1.0 - std::exp(-kTwoPi * hz / rate);
}

double OnePole::lowPass(double input) {
    state_ += coefficient_ * (input - state_);
    return state_;
}

} // namespace kuvaro::demo
