// SPDX-License-Identifier: GPL-2.0-or-later
#include "editor/controls/MarkerDrag.h"

#include "editor/controls/DiscGeometry.h"

namespace kuvaro {

// The span is fixed at the press from the marker that stays put. With the start dragged and the
// end at 0.005, spanStart is -0.005, so it may lie below 0.
MarkerDrag::MarkerDrag(LoopMarker moving, LoopMarkers atPress, double pressAngle, bool lock, double steps)
    : which(moving), pressMarkers(atPress), pressAngle(pressAngle), lock(lock), steps(steps),
      spanStart(moving == LoopMarker::end ? atPress.start : atPress.end - kForbiddenSpan) {}

// Each call works from the values kept at the press and changes nothing, so rounding can't build
// up over a long drag.
LoopMarkers MarkerDrag::at(double pointerAngle) const {
    const bool movingStart = which == LoopMarker::start;
    const double fromPress = movingStart ? pressMarkers.start : pressMarkers.end;
    const double other = movingStart ? pressMarkers.end : pressMarkers.start;
    // Worked in turns rather than radians: without movement the marker keeps its exact value.
    double marker = disc::wrapTurn(fromPress + disc::wrapPi(pointerAngle - pressAngle) / disc::kTwoPi);
    // Measured round the circle from spanStart, so one comparison also serves a span that crosses
    // the top. Both edges are allowed places: with spanStart 0.5, a marker at 0.503 goes back to
    // 0.5 and one at 0.507 on to 0.51.
    const double intoSpan = disc::wrapTurn(marker - spanStart);
    if (intoSpan > 0.0 && intoSpan < kForbiddenSpan) {
        marker = disc::wrapTurn(intoSpan < kForbiddenSpan / 2 ? spanStart : spanStart + kForbiddenSpan);
    }
    marker = disc::snapToSteps(marker, steps);
    double follower = other;
    if (lock) {
        // Start 0.2 and end 0.5 with the start dragged to 0.3 give 0.5 - 0.2 + 0.3 + 1.0 = 1.6,
        // which wraps to 0.6. The 1.0 keeps the sum from going negative.
        follower = disc::snapToSteps(disc::wrapTurn(other - fromPress + marker + 1.0), steps);
    }
    const auto start = static_cast<float>(movingStart ? marker : follower);
    const auto end = static_cast<float>(movingStart ? follower : marker);
    return {disc::startAtTop(start), disc::endAtTop(end)};
}

} // namespace kuvaro
