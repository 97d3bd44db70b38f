// SPDX-License-Identifier: GPL-2.0-or-later
// One drag of a loop marker round the display's rim: the marker turns by the pointer's angle since the
// press, keeps out of the 0.01 turn just past the start (end dragged) or just before the end (start
// dragged), snaps to the grid when there is one, and with lock on takes the other marker along at the
// loop length it had at the press. Pure arithmetic, all operations CT.
#pragma once

namespace kuvaro {

enum class LoopMarker { start, end };

struct LoopMarkers {
    float start;
    float end;
    bool operator==(const LoopMarkers&) const = default;
};

class MarkerDrag {
public:
    // The shortest loop a drag leaves, in turns.
    static constexpr double kForbiddenSpan = 0.01;

    // `pressAngle` is the pointer's angle at the press; `steps` the grid steps per turn (0 without grid).
    MarkerDrag(LoopMarker moving, LoopMarkers atPress, double pressAngle, bool lock, double steps);

    // Both markers with the pointer at `pointerAngle`.
    LoopMarkers at(double pointerAngle) const;
    LoopMarker moving() const { return which; }

private:
    LoopMarker which;
    LoopMarkers pressMarkers;
    double pressAngle;
    bool lock;
    double steps;
    // The forbidden span is (spanStart, spanStart + kForbiddenSpan), in turns.
    double spanStart;
};

} // namespace kuvaro
