// SPDX-License-Identifier: GPL-2.0-or-later
// Where each input instant goes in the output: a monotonic piecewise-linear map whose average slope is the
// time ratio, with stretches of slope 1 around onsets, so that a hit keeps its own shape and lands exactly
// at its onset times the ratio. Outside its knots the map goes on at the time ratio.
// Threads: CT, one map a conversion, on the conversion's thread.
#pragma once

#include <vector>

namespace kuvaro::own {

class TimeMap {
public:
    // onsets: input positions in frames, ascending, within 0 .. length. before, after: frames of slope 1 each
    // side of an onset, shortened where onsets crowd so that the rest keeps a sensible slope.
    TimeMap(double timeRatio, double length, const std::vector<double>& onsets, double before, double after);

    // The input instant an output instant comes from.
    double toInput(double output) const;

    // The input position from which an onset's span of slope 1 begins, one per onset, ascending.
    const std::vector<double>& rigidStarts() const { return rigidStarts_; }
    // How much later each of those spans lies in the output than in the input, in frames.
    const std::vector<double>& rigidOffsets() const { return rigidOffsets_; }

private:
    struct Knot {
        double input, output;
    };

    double ratio_;
    std::vector<Knot> knots_;
    std::vector<double> rigidStarts_, rigidOffsets_;
};

} // namespace kuvaro::own
