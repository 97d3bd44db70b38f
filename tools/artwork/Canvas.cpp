// SPDX-License-Identifier: GPL-2.0-or-later
#include "tools/artwork/Canvas.h"

#include "toolkit/draw/Raster.h"

#include <algorithm>
#include <cmath>

namespace kuvaro::art {

// Turns shapes given as inside-tests into blended pixels. The shape builders return a bounding box
// with a test, the paint builders return a colour per position, and Canvas::fill combines the two
// by sampling each pixel inside the box. Text takes another route: it is drawn large into a
// temporary picture, averaged down and blended with the same mix, rgbOf and pixelOf steps. Both
// routes read the picture before writing it, so later calls lie over earlier ones, and both stay
// within the clip box, which is held in device pixels.
Rgb mix(Rgb a, Rgb b, float t) {
    return {a.r + (b.r - a.r) * t, a.g + (b.g - a.g) * t, a.b + (b.b - a.b) * t};
}

Rgb scale(Rgb c, float f) {
    return {c.r * f, c.g * f, c.b * f};
}

// Rounds and clamps here, so colours may leave 0 to 255 during the arithmetic: 300 becomes 255 and
// -3 becomes 0.
std::uint32_t pixelOf(Rgb c) {
    const auto channel = [](float v) {
        return static_cast<std::uint32_t>(std::clamp(std::lround(v), 0L, 255L));
    };
    std::uint32_t p = 0xFF000000u | (channel(c.r) << 16) | (channel(c.g) << 8) | channel(c.b);
    // Magenta is reserved for transparency: keep drawn colours off it.
    return p == kMagenta ? 0xFFFE00FEu : p;
}

Rgb rgbOf(std::uint32_t p) {
    return rgb(static_cast<int>((p >> 16) & 0xFF), static_cast<int>((p >> 8) & 0xFF),
               static_cast<int>(p & 0xFF));
}

Shape roundRect(float left, float top, float right, float bottom, float radius) {
    return {left, top, right, bottom, [=](float x, float y) {
                if (x < left || x > right || y < top || y > bottom) {
                    return false;
                }
                // The nearest point of the rectangle shrunk by the radius; only in the corners do
                // both dx and dy differ from 0, which rounds them. With radius 0 the point is (x,
                // y) itself, so the whole rectangle passes.
                const float cx = std::clamp(x, left + radius, right - radius);
                const float cy = std::clamp(y, top + radius, bottom - radius);
                const float dx = x - cx;
                const float dy = y - cy;
                return dx * dx + dy * dy <= radius * radius;
            }};
}

Shape circle(float cx, float cy, float radius) {
    return {cx - radius, cy - radius, cx + radius, cy + radius,
            [=](float x, float y) { return (x - cx) * (x - cx) + (y - cy) * (y - cy) <= radius * radius; }};
}

Shape ring(float cx, float cy, float inner, float outer) {
    return {cx - outer, cy - outer, cx + outer, cy + outer, [=](float x, float y) {
                // d is the squared distance, so it is compared with squared radii and needs no
                // root.
                const float d = (x - cx) * (x - cx) + (y - cy) * (y - cy);
                return d >= inner * inner && d <= outer * outer;
            }};
}

Shape polygon(std::vector<std::pair<float, float>> points) {
    // The box starts inside out so that the first point replaces all four limits.
    Shape shape{1e9f, 1e9f, -1e9f, -1e9f, {}};
    for (const auto& [x, y] : points) {
        shape.left = std::min(shape.left, x);
        shape.top = std::min(shape.top, y);
        shape.right = std::max(shape.right, x);
        shape.bottom = std::max(shape.bottom, y);
    }
    shape.inside = [points = std::move(points)](float x, float y) {
        bool inside = false;
        for (std::size_t i = 0, j = points.size() - 1; i < points.size(); j = i++) {
            const auto [xi, yi] = points[i];
            const auto [xj, yj] = points[j];
            // Counts the edges crossed by a ray to the right; an odd count means inside. The first
            // condition skips horizontal edges, which also keeps yj - yi from being 0. For the
            // triangle (0, 0), (4, 0), (0, 4) and the point (1, 1), only the slanted edge counts,
            // crossing at x = 3, so the point is inside.
            if ((yi > y) != (yj > y) && x < (xj - xi) * (y - yi) / (yj - yi) + xi) {
                inside = !inside;
            }
        }
        return inside;
    };
    return shape;
}

Shape unite(Shape a, Shape b) {
    return {std::min(a.left, b.left), std::min(a.top, b.top), std::max(a.right, b.right),
            std::max(a.bottom, b.bottom),
            [a, b](float x, float y) { return a.inside(x, y) || b.inside(x, y); }};
}

Shape subtract(Shape a, Shape b) {
    // Cutting b away cannot enlarge a, so a's box still holds.
    return {a.left, a.top, a.right, a.bottom,
            [a, b](float x, float y) { return a.inside(x, y) && !b.inside(x, y); }};
}

Paint solid(Rgb colour) {
    return [=](float, float) { return colour; };
}

Paint vertical(Rgb top, Rgb bottom, float y0, float y1) {
    return [=](float, float y) { return mix(top, bottom, std::clamp((y - y0) / (y1 - y0), 0.0f, 1.0f)); };
}

// `fill` is a raw pixel that bypasses pixelOf, so kMagenta can be passed to start with a
// transparent picture.
Pixmap scaledPicture(DrawScale scale, int width, int height, std::uint32_t fill) {
    return Pixmap(scale.toDeviceSize(width), scale.toDeviceSize(height), fill);
}

void Canvas::setBox(int left, int top, int right, int bottom) {
    // Converted once here, because fill and text compare the box with device pixels; right and
    // bottom are exclusive.
    boxLeft = scale.toDevice(left);
    boxTop = scale.toDevice(top);
    boxRight = scale.toDevice(right);
    boxBottom = scale.toDevice(bottom);
}

void Canvas::resetBox() {
    boxLeft = boxTop = 0;
    boxRight = boxBottom = 1 << 20;
}

void Canvas::fill(const Shape& shape, const Paint& paint, float opacity) {
    // Pixel (x, y) of the picture covers 100 % coordinates (x / factor, y / factor) onwards.
    const int right =
        std::min({boxRight, picture.width(), static_cast<int>(std::ceil(shape.right * factor)) + 1});
    const int bottom =
        std::min({boxBottom, picture.height(), static_cast<int>(std::ceil(shape.bottom * factor)) + 1});
    // The extra pixel on each side allows for rounding. At factor 1 a shape from 29.2 to 32.8 is
    // tested on columns 28 to 33, and columns without a hit are left untouched.
    const int left = std::max({boxLeft, 0, static_cast<int>(std::floor(shape.left * factor)) - 1});
    const int top = std::max({boxTop, 0, static_cast<int>(std::floor(shape.top * factor)) - 1});
    for (int y = top; y < bottom; ++y) {
        std::uint32_t* line = picture.row(y);
        for (int x = left; x < right; ++x) {
            int hits = 0;
            for (int sy = 0; sy < 4; ++sy) {
                for (int sx = 0; sx < 4; ++sx) {
                    if (shape.inside((x + (sx + 0.5f) / 4.0f) / factor, (y + (sy + 0.5f) / 4.0f) / factor)) {
                        ++hits;
                    }
                }
            }
            if (hits == 0) {
                continue;
            }
            // Half coverage (8 of 16 hits) at opacity 0.3 gives an alpha of 0.15. The paint is
            // asked only once, at the pixel's centre.
            const float alpha = opacity * static_cast<float>(hits) / 16.0f;
            const Rgb under = rgbOf(line[x]);
            line[x] = pixelOf(mix(under, paint((x + 0.5f) / factor, (y + 0.5f) / factor), alpha));
        }
    }
}

void Canvas::text(float x, float baseline, const char* content, int size, bool bold, Rgb colour,
                  float condense) {
    const FontWeight weight = bold ? FontWeight::bold : FontWeight::regular;
    // Drawn 4 times larger into a coverage picture and reduced, which also allows narrowing.
    constexpr int k = 4;
    // The factor is applied before rounding, so size 11 becomes 44 at 100 % and 66 at 150 %.
    // textWidth must round the same way for centred text to fit.
    const int bigSize = static_cast<int>(std::lround(static_cast<float>(size * k) * factor));
    const TextMetrics m = fontMetrics(weight, bigSize);
    const int width = kuvaro::textWidth(weight, bigSize, content) + 2 * k;
    const int height = m.ascent + m.descent + 2 * k;
    Pixmap cover(width, height, 0xFF000000u);
    drawText(cover, cover.bounds(), weight, bigSize, k, k + m.ascent, content, 0xFFFFFFFFu);
    // Big columns per output pixel: 4 normally, 5 at condense 0.8, which narrows the text to 80 %.
    const float stepX = k / condense;
    const float left = x * factor;
    // Places row k + ascent of the big picture, its baseline, exactly on the requested baseline.
    const float top = baseline * factor - static_cast<float>(k + m.ascent) / k;
    const int outWidth = static_cast<int>(std::ceil(width / stepX)) + 1;
    const int outHeight = height / k + 1;
    for (int oy = 0; oy < outHeight; ++oy) {
        const int py = static_cast<int>(std::floor(top)) + oy;
        if (py < std::max(boxTop, 0) || py >= std::min(boxBottom, picture.height())) {
            continue;
        }
        for (int ox = 0; ox < outWidth; ++ox) {
            const int px = static_cast<int>(std::floor(left)) + ox;
            if (px < std::max(boxLeft, 0) || px >= std::min(boxRight, picture.width())) {
                continue;
            }
            // Average the big picture over this output pixel's footprint.
            float sum = 0;
            int count = 0;
            for (int sy = 0; sy < k; ++sy) {
                const float by = (py + (sy + 0.5f) / k - top) * k;
                for (int sx = 0; sx < 4; ++sx) {
                    const float bx = (px + (sx + 0.5f) / 4 - left) * stepX;
                    const int ix = static_cast<int>(bx);
                    const int iy = static_cast<int>(by);
                    // Samples beyond the big picture still count as empty, so the divisor is 16
                    // for each pixel and the edges fade out.
                    ++count;
                    if (ix >= 0 && iy >= 0 && ix < width && iy < height) {
                        sum += static_cast<float>(cover.row(iy)[ix] & 0xFF) / 255.0f;
                    }
                }
            }
            if (sum <= 0) {
                continue;
            }
            // The 1.08 gain strengthens thin strokes slightly; 15 full samples of 16 already reach
            // 1.01 and are capped, since mix does not limit its factor.
            const float alpha = std::min(1.0f, sum / count * 1.08f);
            std::uint32_t& p = picture.row(py)[px];
            p = pixelOf(mix(rgbOf(p), colour, alpha));
        }
    }
}

float Canvas::textWidth(const char* content, int size, bool bold, float condense) const {
    const FontWeight weight = bold ? FontWeight::bold : FontWeight::regular;
    const int bigSize = static_cast<int>(std::lround(static_cast<float>(size * 4) * factor));
    // Undoes the enlargement and the scale: 200 big pixels at factor 2 are 25 pixels at 100 %.
    return static_cast<float>(kuvaro::textWidth(weight, bigSize, content)) / 4.0f / factor * condense;
}

void Canvas::centredText(float cx, float baseline, const char* content, int size, bool bold, Rgb colour,
                         float condense) {
    text(cx - textWidth(content, size, bold, condense) / 2.0f, baseline, content, size, bold, colour,
         condense);
}

} // namespace kuvaro::art
