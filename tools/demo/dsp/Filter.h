// SPDX-License-Identifier: GPL-2.0-or-later
// Filters for shaping noise and oscillators: a zero-delay-feedback state-variable filter whose cutoff may
// move every frame without zipper noise or blow-ups, and one-pole filters for gentle tone and DC control.
#pragma once

namespace kuvaro::demo {

struct SvfOutput {
    double low, band, high;
};

class StateVariableFilter {
public:
    // Cutoff in Hz (kept below Nyquist), resonance as Q (0.5 smooth, 10 ringing).
    void set(double hz, double q, double rate);
    SvfOutput process(double input);
    double lowPass(double input) { return process(input).low; }
    double bandPass(double input) { return process(input).band; }
    double highPass(double input) { return process(input).high; }

private:
    double g_ = 0.0, k_ = 1.0, a1_ = 0.0, a2_ = 0.0, a3_ = 0.0;
    double ic1_ = 0.0, ic2_ = 0.0;
};

class OnePole {
public:
    void set(double hz, double rate);
    double lowPass(double input);
    double highPass(double input) { return input - lowPass(input); }

private:
    double coefficient_ = 1.0;
    double state_ = 0.0;
};

} // namespace kuvaro::demo
