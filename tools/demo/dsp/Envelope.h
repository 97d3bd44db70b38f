// SPDX-License-Identifier: GPL-2.0-or-later
// Amplitude shapes as functions of time, so a note's envelope needs no state and always ends at exact
// silence.
#pragma once

namespace kuvaro::demo {

// Attack, decay to sustain, hold while the gate is open, then a release that reaches 0 after `release`
// seconds. Decay and release are shaped (squared) so they sound exponential yet still end.
struct Adsr {
    double attack = 0.005;
    double decay = 0.1;
    double sustain = 1.0;
    double release = 0.05;

    double value(double t, double gate) const;
    // When the note is silent for good, in seconds from its start.
    double end(double gate) const { return gate + release; }
};

// exp(-t / tau) faded to exactly 0 over the last part before `length`, for percussive one-shots.
double decay(double t, double tau, double length);

} // namespace kuvaro::demo
