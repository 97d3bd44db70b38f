// SPDX-License-Identifier: GPL-2.0-or-later
// Software drawing on a Pixmap in integer arithmetic only, so that every platform gives the same pixels.
// Every operation draws only inside `clip` (itself limited to the picture). Any thread but the audio thread.
#pragma once

#include "toolkit/draw/Pixmap.h"

#include <cstdint>

namespace kuvaro {

// (source × alpha + destination × (255 - alpha)) / 255 per channel, rounded; alpha 0..255.
std::uint32_t blendPixel(std::uint32_t destination, std::uint32_t source, int alpha);

void fillRect(Pixmap& picture, const CRect& clip, const CRect& rect, std::uint32_t colour);
// The one-pixel outline along the inside of `rect`.
void frameRect(Pixmap& picture, const CRect& clip, const CRect& rect, std::uint32_t colour);
// A one-pixel line including both end points.
void drawLine(Pixmap& picture, const CRect& clip, CPoint from, CPoint to, std::uint32_t colour);
// Fills the polygon by the even-odd rule, taking every pixel whose centre lies inside; concave and
// self-touching polygons are fine. Fewer than three points draw nothing.
void fillPolygon(Pixmap& picture, const CRect& clip, const CPoint* points, int count, std::uint32_t colour);
// The same with points in 1/`scale` pixel units, for finer geometry.
void fillPolygonScaled(Pixmap& picture, const CRect& clip, const CPoint* points, int count, int scale,
                       std::uint32_t colour);

enum class BlitMode {
    copy,  // every pixel
    keyed, // pixels equal to the key colour are left out
    blend, // blended with alpha; key pixels are left out when useKey is set
};

// Copies the part of `source` that starts at `sourceOffset` into `destination` at `rect`.
void blit(Pixmap& destination, const CRect& clip, const CRect& rect, const Pixmap& source,
          CPoint sourceOffset, BlitMode mode, std::uint32_t key = 0, int alpha = 255, bool useKey = false);
// The same with the source enlarged or reduced by nearest pixels: destination pixel d of `rect` takes the
// source pixel sourceOffset + (d - rect's corner) × sourceStep / destinationStep. For a picture drawn at
// another scale than the one it is shown at.
void blitResampled(Pixmap& destination, const CRect& clip, const CRect& rect, const Pixmap& source,
                   CPoint sourceOffset, int sourceStep, int destinationStep, BlitMode mode,
                   std::uint32_t key = 0, int alpha = 255, bool useKey = false);

} // namespace kuvaro
