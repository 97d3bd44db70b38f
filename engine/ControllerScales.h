// SPDX-License-Identifier: GPL-2.0-or-later
// The six MIDI controller scales, one entry per channel, each controller value / 127. Audio thread (RT) and
// reset (OFF).
#pragma once

namespace kuvaro {

constexpr int kControllerChannels = 16;

struct ControllerScales {
    float ccVolume[kControllerChannels];     // 7: gain, squared
    float ccExpression[kControllerChannels]; // 11: gain, to the fourth power
    float ccResonance[kControllerChannels];  // 71: resonance and coefficient noise
    float ccRelease[kControllerChannels];    // 72: release time
    float ccAttack[kControllerChannels];     // 73: attack time
    float ccCutoff[kControllerChannels];     // 74: cutoff

    // All 96 values to 1.0: construction, reset and controller 121.
    void resetAll();
};

static_assert(sizeof(ControllerScales) == 6 * kControllerChannels * sizeof(float));

} // namespace kuvaro
