// SPDX-License-Identifier: GPL-2.0-or-later
// One whole conversion by our own engine: the recording is taken in, studied for onsets and then rendered
// at the new length and pitch, frame after frame. The pitch moves by resampling, before the stretch when it
// goes up (fewer frames to stretch) and after it when it goes down; the stretch runs in three bands of
// different window lengths (the faster mode) or in four (the finer one). Threads: CT, one stretcher a
// conversion, on the conversion's thread; conversions run side by side.
#pragma once

#include "stretch/StretchSettings.h"
#include "stretch/own/PhaseVocoder.h"
#include "stretch/own/Resampler.h"
#include "stretch/own/TimeMap.h"

#include <cstdint>
#include <memory>
#include <vector>

namespace kuvaro::own {

class OwnStretcher {
public:
    OwnStretcher(const StretchSettings& settings, int channels, int length);

    // Frames position .. position + frames - 1 of channel c; everything must be in before prepare().
    void take(int c, int position, const float* frames, int count);
    // Studies the recording and sets the conversion up.
    void prepare();
    // The next count output frames of every channel (count at most 8192).
    void render(float* const* out, int count);

private:
    void renderStretched(float* const* out, std::int64_t first, int count);
    void renderResampled(float* const* out, int count);

    StretchSettings settings_;
    int channels_;
    int length_;
    double stretchRatio_ = 1.0; // of the stretch itself: time ratio x pitch ratio
    bool copy_ = false;         // nothing to change at all
    bool stretch_ = true;       // false: resampling alone does it
    bool resampleAfter_ = false;
    std::vector<std::vector<float>> input_; // the recording, or before the stretch its resampled version
    std::vector<double> onsets_;            // of input_
    std::unique_ptr<TimeMap> map_;
    std::vector<std::unique_ptr<PhaseVocoder>> bands_;
    std::unique_ptr<Resampler> resampler_;
    std::vector<float> weights_; // the resampler's taps at one position
    // Stretched frames from pendingStart_ on, waiting to be resampled.
    std::vector<std::vector<float>> pending_;
    std::int64_t pendingStart_ = 0;
    std::vector<float*> pointers_;
    std::int64_t produced_ = 0;
};

} // namespace kuvaro::own
