// SPDX-License-Identifier: GPL-2.0-or-later
#include "stretch/own/TimeMap.h"

#include <algorithm>

namespace kuvaro::own {
namespace {

// The spans of slope 1 may take at most this share of the input or output between two onsets.
constexpr double rigidShare = 0.5;

} // namespace

TimeMap::TimeMap(double timeRatio, double length, const std::vector<double>& onsets, double before,
                 double after)
    : ratio_(timeRatio) {
    const std::size_t count = onsets.size();
    std::vector<double> lead(count, before), tail(count, after);
    // Between two onsets the two spans share the room; before the first and after the last they may reach
    // past the ends, where the map simply goes on at the time ratio.
    for (std::size_t i = 0; i + 1 < count; ++i) {
        const double gap = onsets[i + 1] - onsets[i];
        const double room = rigidShare * gap * std::min(1.0, timeRatio);
        const double wanted = tail[i] + lead[i + 1];
        if (wanted > room) {
            const double scale = room / wanted;
            tail[i] *= scale;
            lead[i + 1] *= scale;
        }
    }
    const auto add = [&](double input, double output) {
        if (knots_.empty() || (input > knots_.back().input && output > knots_.back().output)) {
            knots_.push_back({input, output});
        }
    };
    // The ends stay anchored where no span of slope 1 claims the room next to them.
    const bool anchorStart = count == 0 || onsets.front() - lead.front() > 0.0;
    const bool anchorEnd = count == 0 || onsets.back() + tail.back() < length;
    if (anchorStart) {
        add(0.0, 0.0);
    }
    for (std::size_t i = 0; i < count; ++i) {
        const double at = onsets[i] * timeRatio;
        add(onsets[i] - lead[i], at - lead[i]);
        add(onsets[i] + tail[i], at + tail[i]);
        rigidStarts_.push_back(onsets[i] - lead[i]);
        rigidOffsets_.push_back(at - onsets[i]);
    }
    if (anchorEnd) {
        add(length, length * timeRatio);
    }
    if (knots_.empty()) {
        add(0.0, 0.0);
    }
}

double TimeMap::toInput(double output) const {
    const double slope = 1.0 / ratio_;
    if (output <= knots_.front().output) {
        return knots_.front().input + (output - knots_.front().output) * slope;
    }
    if (output >= knots_.back().output) {
        return knots_.back().input + (output - knots_.back().output) * slope;
    }
    const auto next = std::upper_bound(knots_.begin(), knots_.end(), output,
                                       [](double v, const Knot& k) { return v < k.output; });
    const Knot& b = *next;
    const Knot& a = *(next - 1);
    const double f = (output - a.output) / (b.output - a.output);
    return a.input + f * (b.input - a.input);
}

} // namespace kuvaro::own
