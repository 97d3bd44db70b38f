// SPDX-License-Identifier: GPL-2.0-or-later
#include "stretch/LoopFeed.h"

#include <algorithm>
#include <cmath>

namespace kuvaro {

// Does the frame arithmetic for feeding a recording as a loop and blending its seam.
std::int64_t LoopFeed::lead(double timeRatio) const {
    return static_cast<std::int64_t>(std::nearbyint(static_cast<double>(context) * timeRatio));
}

// With length 100 and context 30, fed frame 0 gives -30 and so 70, and frame 130 gives 0. The
// length must not be zero.
std::int64_t LoopFeed::sourceFrame(std::int64_t fed) const {
    const std::int64_t r = (fed - context) % length;
    return r < 0 ? r + length : r;
}

int LoopFeed::seamFrames(std::int64_t converted) const {
    // About 10 ms, and never more than half the loop.
    return static_cast<int>(std::min<std::int64_t>(context / 18, converted / 2));
}

// The half-frame offset keeps the weights symmetric: w(i) and w(frames - 1 - i) add up to 1.
float LoopFeed::seamWeight(int i, int frames) {
    return 0.5f - 0.5f * std::cos(3.14159265f * (static_cast<float>(i) + 0.5f) / static_cast<float>(frames));
}

LoopFeed loopFeedFor(std::int64_t length, double sampleRate) {
    // NaN needs its own case because clamp would let it through.
    const double rate = std::isnan(sampleRate) ? 44100.0 : std::clamp(sampleRate, 8000.0, 192000.0);
    return {length, length > 0 ? static_cast<std::int64_t>(std::ceil(8192.0 * rate / 44100.0)) : 0};
}

} // namespace kuvaro
