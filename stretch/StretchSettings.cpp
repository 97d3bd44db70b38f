// SPDX-License-Identifier: GPL-2.0-or-later
#include "stretch/StretchSettings.h"

#include "stretch/TimeStretch.h"

#include <algorithm>
#include <cmath>

namespace kuvaro {
namespace {

// Bounds the arguments before an engine sees them and the samples after it has written them. NaN
// is tested before each clamp, because std::clamp only compares and would hand a NaN straight
// through.
double clampRatio(double value, double low, double high) {
    return std::isnan(value) ? 1.0 : std::clamp(value, low, high);
}

} // namespace

StretchSettings stretchSettingsFor(double timeRatio, double pitchRatio, double formantRatio, int stretchMode,
                                   float sampleRate) {
    StretchSettings s{};
    s.timeRatio = clampRatio(timeRatio, stretchMinTimeRatio, stretchMaxTimeRatio);
    s.pitchRatio = clampRatio(pitchRatio, 0.25, 4.0);
    s.formantRatio = clampRatio(formantRatio, 0.25, 4.0);
    s.finer = stretchMode != 1;
    // Widened to double first, so that the limits and the result share one type.
    s.sampleRate =
        std::isnan(sampleRate) ? 44100.0 : std::clamp(static_cast<double>(sampleRate), 8000.0, 192000.0);
    return s;
}

void clampStretchOutput(float* const* buffers, int channels, int frames) {
    for (int c = 0; c < channels; ++c) {
        float* out = buffers[c];
        for (int i = 0; i < frames; ++i) {
            // Infinities are caught by the clamp: the positive one becomes 0.9999, the negative
            // one -1.
            out[i] = std::isnan(out[i]) ? 0.0f : std::clamp(out[i], -1.0f, 0.9999f);
        }
    }
}

} // namespace kuvaro
