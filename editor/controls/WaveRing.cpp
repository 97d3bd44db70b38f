// SPDX-License-Identifier: GPL-2.0-or-later
#include "editor/controls/WaveRing.h"

#include "editor/controls/DiscGeometry.h"

#include <algorithm>
#include <cstdlib>

namespace kuvaro {

namespace {

// The largest |v| over `count` values from `from`.
int peakOf(const std::int16_t* from, std::int64_t count) {
    int peak = 0;
    for (std::int64_t i = 0; i < count; ++i) {
        peak = std::max(peak, std::abs(static_cast<int>(from[i])));
    }
    return peak;
}

} // namespace

WaveRing::Frames WaveRing::segmentFrames(int segment, std::int32_t length) {
    if (length <= 0) {
        return {0, 0};
    }
    // In 64 bits: 511 × (2^31 - 1) does not fit 32. A float step of length / 512 would round up for long
    // samples and carry the last segment past the end.
    const std::int64_t first = static_cast<std::int64_t>(segment) * length / kSegments;
    const std::int64_t count = std::max<std::int64_t>(1, length / kSegments);
    return {first, std::min(count, static_cast<std::int64_t>(length) - first)};
}

void WaveRing::compute(const std::int16_t* channel0, const std::int16_t* channel1, std::int32_t length,
                       CPoint centre) {
    if (!channel0) {
        channel0 = channel1;
        channel1 = nullptr;
    }
    // A mono sample comes as the same data twice: reading it once gives the same peaks.
    if (channel1 == channel0) {
        channel1 = nullptr;
    }
    std::array<int, kSegments> peaks{};
    int loudest = 0;
    if (channel0) {
        for (int i = 0; i < kSegments; ++i) {
            const Frames frames = segmentFrames(i, length);
            int peak = peakOf(channel0 + frames.first, frames.count);
            if (channel1) {
                peak = std::max(peak, peakOf(channel1 + frames.first, frames.count));
            }
            peaks[static_cast<std::size_t>(i)] = peak;
            loudest = std::max(loudest, peak);
        }
    }
    constexpr float kThinnestLevel = kThinnest / static_cast<float>(kHalfThickness);
    for (int i = 0; i < kSegments; ++i) {
        const auto at = static_cast<std::size_t>(i);
        // Relative to the loudest segment; the 32768 of the sample scale cancels out.
        float g = loudest > 0 ? static_cast<float>(peaks[at]) / static_cast<float>(loudest) : 0.0f;
        if (static_cast<float>(kHalfThickness) * g < kThinnest) {
            g = kThinnestLevel;
        }
        levels[at] = g;
        const double angle = i * disc::kTwoPi / kSegments;
        outerPoints[at] = disc::pointAt(centre, kMiddleRadius + kHalfThickness * g, angle);
        innerPoints[at] = disc::pointAt(centre, kMiddleRadius - kHalfThickness * g, angle);
    }
}

} // namespace kuvaro
