// SPDX-License-Identifier: GPL-2.0-or-later
#include "tools/demo/dsp/Oscillator.h"

#include <array>
#include <cmath>

namespace kuvaro::demo {
namespace {

// The polyBLEP residual for a unit step at phase 0, t in cycles and dt the phase step.
double polyBlep(double t, double dt) {
    // Just after the jump: the correction climbs from -1 at the jump to 0 one step later.
    if (t < dt) {
        const double x = t / dt;
        return x + x - x * x - 1.0;
    }
    // Just before the jump: it climbs from 0 one step ahead towards 1.
    if (t > 1.0 - dt) {
        const double x = (t - 1.0) / dt;
        return x * x + x + x + 1.0;
    }
    return 0.0;
}

} // namespace

// One cycle with linear interpolation: errors below -120 dB, and much cheaper than std::sin per partial.
constexpr int kSineTableSize = 4096;

// Built on the first call and shared afterwards. The extra last entry closes the cycle, so
// interpolating from entry 4095 still has a right-hand neighbour.
const std::array<double, kSineTableSize + 1>& sineTable() {
    static const std::array<double, kSineTableSize + 1> table = [] {
        std::array<double, kSineTableSize + 1> values{};
        for (int i = 0; i <= kSineTableSize; ++i) {
            values[static_cast<std::size_t>(i)] = std::sin(kTwoPi * i / kSineTableSize);
        }
        return values;
    }();
    return table;
}

double sine(double phase) {
    // Keeps only the position within the cycle: a phase of -0.25 becomes 0.75 and reads at entry
    // 3072.
    const double position = (phase - std::floor(phase)) * kSineTableSize;
    const int index = static_cast<int>(position);
    const double fraction = position - index;
    const auto& table = sineTable();
    return table[static_cast<std::size_t>(index)] +
           fraction * (table[static_cast<std::size_t>(index) + 1] - table[static_cast<std::size_t>(index)]);
}

double noteHz(double note) {
    // Note 69 is 440 Hz and 12 notes double it, so 81 gives 880 Hz; fractions of a note work too.
    return 440.0 * std::pow(2.0, (note - 69.0) / 12.0);
}

double Oscillator::next(double hz, double rate) {
    // Limited to half a cycle per sample, the highest frequency the rate can carry, which also
    // keeps the two correction zones of polyBlep from overlapping.
    const double dt = std::fmin(hz / rate, 0.5);
    double value = 0.0;
    switch (wave_) {
    case Wave::Sine:
        value = sine(phase_);
        break;
    case Wave::Saw:
        // The saw drops by 2 at the wrap, twice the unit of the correction's range on each side,
        // so subtracting it brings the value to 0 there instead of jumping.
        value = 2.0 * phase_ - 1.0 - polyBlep(phase_, dt);
        break;
    case Wave::Square: {
        // Phase measured from the falling edge at 0.5. The rising edge at 0 adds its correction
        // and the falling one subtracts it.
        double half = phase_ + 0.5;
        half -= std::floor(half);
        value = (phase_ < 0.5 ? 1.0 : -1.0) + polyBlep(phase_, dt) - polyBlep(half, dt);
        break;
    }
    }
    // Advances after the value is taken, so the first sample belongs to the starting phase.
    phase_ += dt;
    phase_ -= std::floor(phase_);
    return value;
}

} // namespace kuvaro::demo
