// SPDX-License-Identifier: GPL-2.0-or-later
// Whole-buffer effects: echoes, a small room, and saturation. Loops run them through
// AudioBuffer::processLooped so their tails cross the loop point.
#pragma once

#include "tools/demo/dsp/AudioBuffer.h"

namespace kuvaro::demo {

// Echoes that alternate between the channels; delay in seconds.
void pingPongDelay(AudioBuffer& buffer, double delay, double feedback, double wet);

// A compact comb-and-allpass room; size 0..1 sets the decay, damping 0..1 darkens the tail.
void roomReverb(AudioBuffer& buffer, double size, double damping, double wet);

// Smooth saturation that keeps small signals linear (unit slope at 0).
double saturate(double x, double drive);

} // namespace kuvaro::demo
