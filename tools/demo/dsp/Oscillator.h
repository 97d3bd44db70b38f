// SPDX-License-Identifier: GPL-2.0-or-later
// Band-limited oscillators driven by a phase in cycles; the caller advances the frequency every frame, so
// pitch envelopes, glides and vibrato come for free.
#pragma once

namespace kuvaro::demo {

constexpr double kPi = 3.14159265358979323846;
constexpr double kTwoPi = 2.0 * kPi;

double sine(double phase);

enum class Wave { Sine, Saw, Square };

class Oscillator {
public:
    explicit Oscillator(Wave wave, double startPhase = 0.0) : wave_(wave), phase_(startPhase) {}

    // One frame at frequency hz for a sample rate; saw and square are corrected with polyBLEP steps so that
    // high notes do not alias into audible whistles.
    double next(double hz, double rate);

private:
    Wave wave_;
    double phase_;
};

// Frequency of a MIDI note number (69 = A 440 Hz), fractional notes allowed for detuning.
double noteHz(double note);

} // namespace kuvaro::demo
