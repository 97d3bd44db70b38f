// SPDX-License-Identifier: GPL-2.0-or-later
// What every engine makes of a run's arguments: the ratios, mode and rate clamped to the ranges the adapter
// promises, and output values kept within the range the caller stores.
#pragma once

namespace kuvaro {

struct StretchSettings {
    double timeRatio;
    double pitchRatio;
    double formantRatio;
    bool finer; // any mode but 1
    double sampleRate;
};

// CT. NaN ratios count as 1, a NaN rate as 44100; everything else is clamped to the documented ranges.
StretchSettings stretchSettingsFor(double timeRatio, double pitchRatio, double formantRatio, int stretchMode,
                                   float sampleRate);

// CT. Puts each of the first frames values of each channel into -1 .. 0.9999, NaN becoming 0.
void clampStretchOutput(float* const* buffers, int channels, int frames);

} // namespace kuvaro
