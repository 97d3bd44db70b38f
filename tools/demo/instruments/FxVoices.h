// SPDX-License-Identifier: GPL-2.0-or-later
// Transition effects that span a whole phrase: they start from and end in silence, so a phrase played once or
// looped never clicks.
#pragma once

#include "tools/demo/dsp/AudioBuffer.h"
#include "tools/demo/dsp/Random.h"

namespace kuvaro::demo {

// Noise through a band-pass climbing from lowHz to highHz, with a chorus of saws rising by `semitones`;
// it swells to its peak at the end of `length` seconds and is cut off in a few milliseconds there.
struct RiserSound {
    double lowHz = 250.0;
    double highHz = 9000.0;
    double semitones = 24.0;
    double startNote = 48.0;
    double tone = 0.4; // saws against noise
};
void riser(AudioBuffer& out, double length, const RiserSound& sound, Random& random);

// The reverse: a falling band of noise that fades away.
void downSweep(AudioBuffer& out, double length, double highHz, double lowHz, Random& random);

// A hit for the first beat of a drop: sub boom falling in pitch, a noise crack and a long dark tail.
void impact(AudioBuffer& out, double boomHz, double tail, Random& random);

// A rush of air that sweeps across the stereo field.
void swoosh(AudioBuffer& out, double length, double centreHz, Random& random);

// A cymbal played backwards: it rises out of nothing to the end of the phrase.
void reverseCymbal(AudioBuffer& out, double length, Random& random);

} // namespace kuvaro::demo
