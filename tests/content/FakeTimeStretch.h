// SPDX-License-Identifier: GPL-2.0-or-later
// A deterministic stand-in for the time-stretch engine, linked in its place: after a delay of fakeDelay
// frames (filled with a marker value that must be discarded) output frame k is input frame floor(k / time
// ratio), delivered in uneven pieces while the input is asked for in pieces of its own.
#pragma once

namespace kuvaro::fake {

inline constexpr float kDelayMarker = 0.75f;

extern int delay;           // what stretchDelay answers
extern int failAtCall;      // stretchProcess answers -1 at this call of a run (0: never)
extern int calls;           // stretchProcess calls so far
extern int releases;        // stretchRelease calls so far
extern int maxInputRequest; // largest inputCount it asked for
extern double lastPitchRatio, lastFormantRatio;

void reset();

} // namespace kuvaro::fake
