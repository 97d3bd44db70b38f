// SPDX-License-Identifier: GPL-2.0-or-later
#include "toolkit/draw/Raster.h"

#include <algorithm>
#include <cstdlib>
#include <vector>

namespace kuvaro {

namespace {

// Draws rectangles, lines, polygons and pictures into a Pixmap, one row at a time where it can.
// The drawing functions first narrow the caller's clip to the picture through limit(), because
// Pixmap::row() checks no bounds and the loops write straight through its pointer. frameRect is
// built from fillRect, and fillPolygon is fillPolygonScaled at scale 1. The two blits share the
// same modes and colour key; blitResampled also steps through the source at a different rate.
CRect limit(const Pixmap& picture, const CRect& clip) {
    CRect r = clip;
    r.bound(picture.bounds());
    return r;
}

void putPixel(Pixmap& picture, const CRect& clip, int x, int y, std::uint32_t colour) {
    if (clip.pointInside({x, y})) {
        picture.row(y)[x] = colour;
    }
}

// floor(a / b) for b > 0.
std::int64_t floorDiv(std::int64_t a, std::int64_t b) {
    // Division truncates towards zero, so a negative quotient with a remainder is one too high: -3
    // / 2 gives -1 and is corrected to -2.
    std::int64_t q = a / b;
    return (a % b != 0 && a < 0) ? q - 1 : q;
}

} // namespace

std::uint32_t blendPixel(std::uint32_t destination, std::uint32_t source, int alpha) {
    // Keeps both weights within 0 to 255, so a channel result cannot spill into its neighbour.
    alpha = std::clamp(alpha, 0, 255);
    std::uint32_t out = 0xFF000000u;
    for (int shift = 0; shift <= 16; shift += 8) {
        int s = (source >> shift) & 0xFF;
        int d = (destination >> shift) & 0xFF;
        // Adding 127 rounds to the nearest value and keeps the ends exact: alpha 0 returns d and
        // 255 returns s. With s = 200, d = 100 and alpha = 128 it is 38427 / 255 = 150.
        int v = (s * alpha + d * (255 - alpha) + 127) / 255;
        out |= static_cast<std::uint32_t>(v) << shift;
    }
    return out;
}

void fillRect(Pixmap& picture, const CRect& clip, const CRect& rect, std::uint32_t colour) {
    CRect r = rect;
    r.bound(limit(picture, clip));
    for (int y = r.top; y < r.bottom; ++y) {
        std::fill(picture.row(y) + r.left, picture.row(y) + r.right, colour);
    }
}

void frameRect(Pixmap& picture, const CRect& clip, const CRect& rect, std::uint32_t colour) {
    if (rect.isEmpty()) {
        return;
    }
    fillRect(picture, clip, {rect.left, rect.top, rect.right, rect.top + 1}, colour);
    // Right and bottom are exclusive, so the last row and column lie one pixel inside them.
    fillRect(picture, clip, {rect.left, rect.bottom - 1, rect.right, rect.bottom}, colour);
    fillRect(picture, clip, {rect.left, rect.top, rect.left + 1, rect.bottom}, colour);
    fillRect(picture, clip, {rect.right - 1, rect.top, rect.right, rect.bottom}, colour);
}

void drawLine(Pixmap& picture, const CRect& clip, CPoint from, CPoint to, std::uint32_t colour) {
    const CRect area = limit(picture, clip);
    int dx = std::abs(to.x - from.x);
    // dy is kept negative so that one error term serves both axes. From (0, 0) to (3, 1) the error
    // starts at 3 - 1 = 2 and the pixels are (0, 0), (1, 0), (2, 1) and (3, 1); both end points
    // are drawn.
    int dy = -std::abs(to.y - from.y);
    int sx = from.x < to.x ? 1 : -1;
    int sy = from.y < to.y ? 1 : -1;
    int error = dx + dy;
    int x = from.x;
    int y = from.y;
    for (;;) {
        putPixel(picture, area, x, y, colour);
        if (x == to.x && y == to.y) {
            break;
        }
        // Both tests use the value from before either step, so x and y can advance together for a
        // diagonal move.
        int e2 = 2 * error;
        if (e2 >= dy) {
            error += dy;
            x += sx;
        }
        if (e2 <= dx) {
            error += dx;
            y += sy;
        }
    }
}

void fillPolygonScaled(Pixmap& picture, const CRect& clip, const CPoint* points, int count, int scale,
                       std::uint32_t colour) {
    if (count < 3 || scale < 1) {
        return;
    }
    const CRect area = limit(picture, clip);
    if (area.isEmpty()) {
        return;
    }
    // The non-horizontal edges in doubled units (so the pixel centre is an integer), lower end first, in
    // the order their lower ends are met; each row then looks only at the edges that span it.
    struct Edge {
        std::int64_t lowY, highY, lowX, highX;
    };
    std::vector<Edge> edges;
    edges.reserve(static_cast<std::size_t>(count));
    int minY = points[0].y;
    int maxY = points[0].y;
    for (int i = 0; i < count; ++i) {
        const CPoint& a = points[i];
        const CPoint& b = points[(i + 1) % count];
        minY = std::min(minY, a.y);
        maxY = std::max(maxY, a.y);
        // A horizontal edge never crosses a sample row, and it would make the divisor of the
        // crossing zero.
        if (a.y == b.y) {
            continue;
        }
        const bool up = a.y < b.y;
        const CPoint& low = up ? a : b;
        const CPoint& high = up ? b : a;
        edges.push_back({2LL * low.y, 2LL * high.y, 2LL * low.x, 2LL * high.x});
    }
    std::sort(edges.begin(), edges.end(), [](const Edge& l, const Edge& r) { return l.lowY < r.lowY; });

    // Rows whose centre ((y + 0.5) × scale) lies within the polygon's span.
    const int firstRow = std::max(area.top, static_cast<int>(floorDiv(2LL * minY - scale, 2LL * scale)));
    // The range may include rows beyond the polygon; they end up with no active edge and draw
    // nothing. For y from 4 to 13 at scale 1 it is rows 3 to 14, of which 4 to 12 are filled.
    const int lastRow = std::min(area.bottom - 1, static_cast<int>(floorDiv(2LL * maxY, 2LL * scale)) + 1);
    std::vector<const Edge*> active;
    std::vector<std::int64_t> crossings;
    active.reserve(edges.size());
    crossings.reserve(edges.size());
    std::size_t next = 0;
    for (int y = firstRow; y <= lastRow; ++y) {
        // Sample row at 2Y = (2y + 1) × scale; the half-open rule on y makes shared vertices count once.
        const std::int64_t sampleY = (2LL * y + 1) * scale;
        // Edges are sorted by lower end and sampleY only grows, so next never goes back. When the
        // clip cuts off the top, the first row takes in all edges begun above it, and the erase
        // below drops those already finished. The pointers hold because edges does not change
        // after the sort.
        while (next < edges.size() && edges[next].lowY <= sampleY) {
            active.push_back(&edges[next++]);
        }
        std::erase_if(active, [sampleY](const Edge* e) { return e->highY <= sampleY; });
        crossings.clear();
        for (const Edge* e : active) {
            // Crossing x in doubled units, times 256 for sub-unit precision, rounded down.
            const std::int64_t num =
                (e->lowX * (e->highY - e->lowY) + (sampleY - e->lowY) * (e->highX - e->lowX)) * 256;
            crossings.push_back(floorDiv(num, e->highY - e->lowY));
        }
        std::sort(crossings.begin(), crossings.end());
        std::uint32_t* line = picture.row(y);
        // Between an odd crossing and the next even one is inside, so overlapping parts of a
        // polygon cancel out (the even-odd rule).
        for (std::size_t k = 0; k + 1 < crossings.size(); k += 2) {
            // Pixel x is inside when its centre (2x + 1) × scale × 256 lies in [left, right).
            const std::int64_t unit = 2LL * scale * 256;
            const std::int64_t left = crossings[k] - scale * 256;
            const std::int64_t right = crossings[k + 1] - scale * 256;
            // Adding unit - 1 makes the floor a ceiling: the first pixel whose centre is at or
            // past the crossing. At scale 1 crossings at x = 2 and x = 5 are 1024 and 2560, which
            // gives x0 = 2 and x1 = 5, so pixels 2, 3 and 4 are filled.
            std::int64_t x0 = floorDiv(left + unit - 1, unit);
            std::int64_t x1 = floorDiv(right + unit - 1, unit);
            x0 = std::max<std::int64_t>(x0, area.left);
            x1 = std::min<std::int64_t>(x1, area.right);
            for (std::int64_t x = x0; x < x1; ++x) {
                line[x] = colour;
            }
        }
    }
}

void fillPolygon(Pixmap& picture, const CRect& clip, const CPoint* points, int count, std::uint32_t colour) {
    fillPolygonScaled(picture, clip, points, count, 1, colour);
}

void blit(Pixmap& destination, const CRect& clip, const CRect& rect, const Pixmap& source,
          CPoint sourceOffset, BlitMode mode, std::uint32_t key, int alpha, bool useKey) {
    CRect area = rect;
    area.bound(limit(destination, clip));
    // Keep the source inside its picture as well.
    CRect sourceArea(sourceOffset.x, sourceOffset.y, sourceOffset.x + rect.width(),
                     sourceOffset.y + rect.height());
    sourceArea.bound(source.bounds());
    // Moves the usable source part into destination coordinates. With rect.left 10, an offset of
    // 4, a width of 20 and a source 16 wide, the part 4 to 16 becomes 10 to 22, so 12 columns are
    // drawn.
    sourceArea.offset(rect.left - sourceOffset.x, rect.top - sourceOffset.y);
    area.bound(sourceArea);
    if (area.isEmpty()) {
        return;
    }
    // The top byte is forced on in the key and in each compared pixel, so only the colour decides
    // a match.
    key |= 0xFF000000u;
    for (int y = area.top; y < area.bottom; ++y) {
        const std::uint32_t* from =
            source.row(y - rect.top + sourceOffset.y) + (area.left - rect.left + sourceOffset.x);
        std::uint32_t* to = destination.row(y) + area.left;
        const int n = area.width();
        switch (mode) {
        case BlitMode::copy:
            std::copy(from, from + n, to);
            break;
        case BlitMode::keyed:
            for (int i = 0; i < n; ++i) {
                if ((from[i] | 0xFF000000u) != key) {
                    to[i] = from[i];
                }
            }
            break;
        case BlitMode::blend:
            for (int i = 0; i < n; ++i) {
                // useKey matters only when blending; the keyed mode applies the key regardless.
                if (!useKey || (from[i] | 0xFF000000u) != key) {
                    to[i] = blendPixel(to[i], from[i], alpha);
                }
            }
            break;
        }
    }
}

void blitResampled(Pixmap& destination, const CRect& clip, const CRect& rect, const Pixmap& source,
                   CPoint sourceOffset, int sourceStep, int destinationStep, BlitMode mode, std::uint32_t key,
                   int alpha, bool useKey) {
    // destinationStep divides below, so zero has to be turned away here.
    if (sourceStep <= 0 || destinationStep <= 0) {
        return;
    }
    CRect area = rect;
    area.bound(limit(destination, clip));
    key |= 0xFF000000u;
    for (int y = area.top; y < area.bottom; ++y) {
        // Counted from rect.top and not from the clipped area, so clipping does not shift which
        // source row is picked. With steps 100 and 150, destination rows 0 to 5 read source rows
        // 0, 0, 1, 2, 2 and 3.
        const int sy = sourceOffset.y +
                       static_cast<int>(static_cast<long long>(y - rect.top) * sourceStep / destinationStep);
        if (sy < 0 || sy >= source.height()) {
            continue;
        }
        const std::uint32_t* from = source.row(sy);
        std::uint32_t* to = destination.row(y);
        for (int x = area.left; x < area.right; ++x) {
            const int sx = sourceOffset.x + static_cast<int>(static_cast<long long>(x - rect.left) *
                                                             sourceStep / destinationStep);
            // Positions outside the source leave the destination pixel as it was.
            if (sx < 0 || sx >= source.width()) {
                continue;
            }
            const std::uint32_t pixel = from[sx];
            const bool isKey = (pixel | 0xFF000000u) == key;
            if (mode == BlitMode::copy) {
                to[x] = pixel;
            } else if (mode == BlitMode::keyed) {
                if (!isKey) {
                    to[x] = pixel;
                }
            } else if (!useKey || !isKey) {
                to[x] = blendPixel(to[x], pixel, alpha);
            }
        }
    }
}

} // namespace kuvaro
