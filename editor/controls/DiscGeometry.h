// SPDX-License-Identifier: GPL-2.0-or-later
// The loop display's polar coordinates and marker rules. Positions round the disc are turns (0..1, one turn
// is the whole sample) or angles in radians, both clockwise from straight up; view pixels grow downwards.
// Pure functions: any thread.
#pragma once

#include "toolkit/CGeometry.h"

#include <cmath>
#include <cstdint>
#include <numbers>

namespace kuvaro::disc {

constexpr double kTwoPi = 2.0 * std::numbers::pi;

// The point at `angle` and `radius` from `centre`, each offset truncated toward zero.
inline CPoint pointAt(CPoint centre, double radius, double angle) {
    return {centre.x + static_cast<int>(radius * std::sin(angle)),
            centre.y - static_cast<int>(radius * std::cos(angle))};
}

// The angle of the offset (dx, dy) from the centre, in 0..2π: π/2 straight right, 3π/2 straight left.
inline double angleOf(std::int64_t dx, std::int64_t dy) {
    const double a = std::atan2(static_cast<double>(dx), static_cast<double>(-dy));
    return a < 0.0 ? a + kTwoPi : a;
}

// An angle difference taken into -π..π.
inline double wrapPi(double a) {
    return a - kTwoPi * std::floor((a + std::numbers::pi) / kTwoPi);
}

// A turn wrapped into 0..1. Rounding may give 1 itself for a tiny negative turn; the marker rules below
// bring that back to the top of the circle.
inline double wrapTurn(double turn) {
    return turn - std::floor(turn);
}

// The grid point nearest to `marker` with `steps` grid steps per turn; unchanged when there is no usable
// grid (no steps, or so many that the step is not a number any more).
inline double snapToSteps(double marker, double steps) {
    if (!(steps > 0.0) || !std::isfinite(steps)) {
        return marker;
    }
    const double x = marker + 0.5 / steps;
    return x - std::fmod(x, 1.0 / steps);
}

// The top of the circle is 0 for a start and 1 for an end, so that start 0 and end 1 cover the whole turn.
inline float startAtTop(float start) {
    return start == 1.0f ? 0.0f : start;
}
inline float endAtTop(float end) {
    return end == 0.0f ? 1.0f : end;
}

} // namespace kuvaro::disc
