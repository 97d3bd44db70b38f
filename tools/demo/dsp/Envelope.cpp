// SPDX-License-Identifier: GPL-2.0-or-later
#include "tools/demo/dsp/Envelope.h"

#include <algorithm>
#include <cmath>

namespace kuvaro::demo {
namespace {

// Computes envelope levels directly from time. This helper gives the level while the gate is open,
// and Adsr::value uses it both during the note and to find where the release starts. The separate
// decay function serves sounds without a gate.
double held(const Adsr& e, double t) {
    if (t < e.attack) {
        return t / e.attack;
    }
    if (t < e.attack + e.decay) {
        const double x = 1.0 - (t - e.attack) / e.decay;
        // Halfway through the decay x is 0.5, so with a sustain of 0.6 the level is 0.6 + 0.4 *
        // 0.25 = 0.7.
        return e.sustain + (1.0 - e.sustain) * x * x;
    }
    return e.sustain;
}

} // namespace

double Adsr::value(double t, double gate) const {
    if (t < 0.0) {
        return 0.0;
    }
    if (t < gate) {
        return held(*this, t);
    }
    // The release falls from the level at the gate's end, even in mid-attack, so there is no jump.
    // Halfway through, a quarter of that level is left.
    const double x = 1.0 - (t - gate) / release;
    return x <= 0.0 ? 0.0 : held(*this, gate) * x * x;
}

double decay(double t, double tau, double length) {
    if (t < 0.0 || t >= length) {
        return 0.0;
    }
    // The last fifth of the length bends the curve down to 0.
    const double fade = std::clamp((length - t) / (0.2 * length), 0.0, 1.0);
    return std::exp(-t / tau) * fade;
}

} // namespace kuvaro::demo
