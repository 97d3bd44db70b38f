// SPDX-License-Identifier: GPL-2.0-or-later
// A voice's play region as the kernels step through it: how many frames the next chunk holds before the
// wrap at the buffer edge or the end of the region, and where the position goes at the chunk's end. The
// one-voice kernels, the lane kernels and the planning of how far a one-shot voice gets all use these, so
// that they agree frame for frame. RT.
#pragma once

#include "engine/RenderKernels.h"
#include "engine/Voice.h"

#include <cmath>
#include <cstdint>

namespace kuvaro {

struct VoiceBounds {
    double len; // sample length in frames
    double wrapPoint;
    double wrapTarget;
    double endPoint;
    double loopTarget;
    double step; // sample frames per output frame
};

inline VoiceBounds boundsOf(const Voice& voice) {
    return VoiceBounds{static_cast<float>(voice.sample->header.length),
                       voice.wrapPoint,
                       voice.wrapTarget,
                       voice.endPoint,
                       voice.loopTarget,
                       voice.step};
}

// One chunk: its frames and the two boundaries it runs up to.
struct ChunkPlan {
    std::int32_t frames;
    bool nearBoundary; // a boundary within n + 3 steps; without one the chunk holds all n frames
    double wrap;
    double end;
};

// Frames to a boundary at `distance` sample frames with `step` per frame: the truncated quotient, plus one
// when the quotient rounded to single precision exceeds its truncation. Kept in double so that any distance
// and step compare safely with the frames left.
inline double framesTo(double distance, double step) {
    const double quotient = distance / step;
    const double whole = std::trunc(quotient);
    return static_cast<float>(quotient) > whole ? whole + 1.0 : whole;
}

// The chunk from `pos` with n frames left. The position lies inside the sample at every chunk start, so
// the wrap boundary is wrapPoint itself; the end boundary lies a sample length further when the position
// has passed it.
template <bool Reverse> inline ChunkPlan planChunk(double pos, std::int32_t n, const VoiceBounds& bounds) {
    const double a = bounds.wrapPoint;
    double b = bounds.endPoint;
    double distanceA;
    double distanceB;
    if constexpr (Reverse) {
        if (pos <= bounds.endPoint) {
            b = bounds.endPoint - bounds.len;
        }
        distanceA = pos - a;
        distanceB = pos - b;
    } else {
        if (pos >= bounds.endPoint) {
            b = bounds.endPoint + bounds.len;
        }
        distanceA = a - pos;
        distanceB = b - pos;
    }
    // A boundary more than n + 3 steps away cannot end this chunk (its frame count exceeds n whatever the
    // rounding), so most chunks need no division.
    const double far = (n + 3.0) * bounds.step;
    std::int32_t m = n;
    const bool nearA = !(distanceA > far);
    const bool nearB = !(distanceB > far);
    if (nearA) {
        const double toA = framesTo(distanceA, bounds.step);
        if (toA >= 0.0 && toA <= m) {
            m = static_cast<std::int32_t>(toA);
        }
    }
    if (nearB) {
        const double toB = framesTo(distanceB, bounds.step);
        if (toB >= 0.0 && toB <= m) {
            m = static_cast<std::int32_t>(toB);
        }
    }
    return ChunkPlan{m, nearA || nearB, a, b};
}

// After the chunk's frames: past the end the position continues at loopTarget with its overshoot, past
// the wrap at wrapTarget; a position still outside is folded in. True when the end was passed, where a
// one-shot voice stops.
template <bool Reverse>
inline bool finishChunk(double& pos, const ChunkPlan& plan, const VoiceBounds& bounds) {
    const bool pastEnd = Reverse ? pos <= plan.end : pos >= plan.end;
    if (pastEnd) {
        pos = pos - plan.end + bounds.loopTarget;
    }
    const bool pastWrap = Reverse ? pos <= plan.wrap : pos >= plan.wrap;
    if (pastWrap) {
        pos = pos - plan.wrap + bounds.wrapTarget;
    }
    if (!insideSample(pos, bounds.len, Reverse)) {
        pos = foldIntoSample(pos, bounds.len, Reverse);
    }
    return pastEnd;
}

} // namespace kuvaro
