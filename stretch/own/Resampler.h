// SPDX-License-Identifier: GPL-2.0-or-later
// Band-limited resampling at any ratio: a Kaiser-windowed sinc kernel, widened for lowering the rate so that
// nothing above the new Nyquist frequency folds back.
// Threads: CT, one resampler a conversion, on the conversion's thread.
#pragma once

#include <cstdint>
#include <vector>

namespace kuvaro::own {

class Resampler {
public:
    // step: input frames per output frame (above 1 lowers the rate and the kernel filters accordingly).
    explicit Resampler(double step);

    // Frames of input the kernel reaches either side of a position.
    int reach() const { return reach_; }

    // The signal at input position x (fractional), from input[first .. last), zeros outside that range;
    // input points at frame first.
    float at(const float* input, std::int64_t first, std::int64_t last, double x) const;

private:
    double cutoff_; // of the input's Nyquist frequency
    int reach_;
    float scale_; // table steps per input frame
    std::vector<float> table_;
};

} // namespace kuvaro::own
