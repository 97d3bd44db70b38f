// SPDX-License-Identifier: GPL-2.0-or-later
// The loop display's waveform ring: 512 segments round the circle, each as wide as its peak level, outer
// points at radius 65 + 50 g and inner points at 65 - 50 g, g the segment's peak relative to the loudest.
// Computed once per sample whatever its length. All operations CT.
#pragma once

#include "toolkit/CGeometry.h"

#include <array>
#include <cstdint>

namespace kuvaro {

class WaveRing {
public:
    static constexpr int kSegments = 512;
    static constexpr double kMiddleRadius = 65.0;
    static constexpr double kHalfThickness = 50.0;
    // Segments thinner than this many pixels either side are drawn at this width, so silence shows a line.
    static constexpr float kThinnest = 0.6f;

    // The frames segment `segment` (0..511) of a `length`-frame sample covers. Taken from the integer length,
    // so first + count never passes it however long the sample is; a sample shorter than 512 frames gives
    // one frame per segment, and a length of 0 or less no frames at all.
    struct Frames {
        std::int64_t first;
        std::int64_t count;
    };
    static Frames segmentFrames(int segment, std::int32_t length);

    // From 16-bit audio: the peak of each segment over both channels (pass the same data twice, or one
    // channel null, for a mono sample). Without data, or with a length of 0 or less, every segment is the
    // thinnest. The caller promises `length` readable frames in each channel given.
    void compute(const std::int16_t* channel0, const std::int16_t* channel1, std::int32_t length,
                 CPoint centre);

    // Points by segment index; 512 is index 0 again, so a part of the ring may end at the top.
    const CPoint& outer(int index) const { return outerPoints[static_cast<std::size_t>(index % kSegments)]; }
    const CPoint& inner(int index) const { return innerPoints[static_cast<std::size_t>(index % kSegments)]; }
    // g of a segment: 0..1 of the half-thickness.
    float level(int segment) const { return levels[static_cast<std::size_t>(segment)]; }

private:
    // All at the centre until the first compute.
    std::array<CPoint, kSegments> outerPoints{};
    std::array<CPoint, kSegments> innerPoints{};
    std::array<float, kSegments> levels{};
};

} // namespace kuvaro
