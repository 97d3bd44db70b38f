// SPDX-License-Identifier: GPL-2.0-or-later
// The gain glide every kernel runs per frame toward a voice's target gain, in one place for the one-voice
// kernels, the lanes and the note-on's first step. Pure functions: any thread.
#pragma once

namespace kuvaro {

// The glide ends at this floor, not at 0, so that its values never become denormal.
inline constexpr float kGainFloor = 1e-18f;

// The share of the distance to the target one frame covers; rateFactor is 44100 / host rate.
inline float glideRate(float rateFactor) {
    return 0.005f * rateFactor;
}

inline float glideTarget(float targetGain) {
    return targetGain > kGainFloor ? targetGain : kGainFloor;
}

inline float glideStep(float gain, float rate, float target) {
    return gain + rate * (target - gain);
}

} // namespace kuvaro
