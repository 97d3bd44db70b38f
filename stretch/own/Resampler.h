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

    // The kernel at input position x (fractional) over the input frames first .. last - 1 (zeros outside):
    // the first frame it weighs and how many, their weights in weights (room for 2 x reach()). The same
    // weights serve every channel.
    struct Taps {
        std::int64_t begin;
        int count;
    };
    Taps taps(std::int64_t first, std::int64_t last, double x, float* weights) const;

    // The signal the taps give; input points at frame first.
    static float apply(const float* input, std::int64_t first, const Taps& taps, const float* weights) {
        float sum = 0.0f;
        const float* from = input + (taps.begin - first);
        for (int n = 0; n < taps.count; ++n) {
            sum += from[n] * weights[n];
        }
        return sum;
    }

private:
    double cutoff_; // of the input's Nyquist frequency
    int reach_;
    int width_; // taps of one position: 2 x reach
    // The kernel for each of `phases` + 1 fractional positions between two frames, one row of width_ taps
    // each; positions between two rows take the straight line between them.
    std::vector<float> rows_;
};

} // namespace kuvaro::own
