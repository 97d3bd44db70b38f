// SPDX-License-Identifier: GPL-2.0-or-later
// Anti-aliased drawing for the artwork: shapes are inside-tests on real coordinates, sampled 4 × 4 per
// pixel and blended with their coverage. Coordinates are the bitmap's 100 % pixels; a canvas at another scale
// samples the same shapes on its finer pixels.
#pragma once

#include "toolkit/draw/DrawScale.h"
#include "toolkit/draw/FontRaster.h"
#include "toolkit/draw/Pixmap.h"

#include <cstdint>
#include <functional>
#include <vector>

namespace kuvaro::art {

struct Rgb {
    float r = 0;
    float g = 0;
    float b = 0;
};

constexpr Rgb rgb(int r, int g, int b) {
    return {static_cast<float>(r), static_cast<float>(g), static_cast<float>(b)};
}
Rgb mix(Rgb a, Rgb b, float t);
Rgb scale(Rgb c, float f);
std::uint32_t pixelOf(Rgb c);
Rgb rgbOf(std::uint32_t pixel);

constexpr std::uint32_t kMagenta = 0xFFFF00FFu;

// An inside-test with the box it can be true in.
struct Shape {
    float left = 0;
    float top = 0;
    float right = 0;
    float bottom = 0;
    std::function<bool(float x, float y)> inside;
};
using Paint = std::function<Rgb(float x, float y)>;

Shape roundRect(float left, float top, float right, float bottom, float radius);
Shape circle(float cx, float cy, float radius);
Shape ring(float cx, float cy, float inner, float outer);
Shape polygon(std::vector<std::pair<float, float>> points);
Shape unite(Shape a, Shape b);
Shape subtract(Shape a, Shape b);
Paint solid(Rgb colour);
// Vertical gradient from `top` colour at y0 to `bottom` at y1.
Paint vertical(Rgb top, Rgb bottom, float y0, float y1);

// A picture of `width` × `height` 100 % pixels at `scale`, filled with `fill`.
Pixmap scaledPicture(DrawScale scale, int width, int height, std::uint32_t fill = 0xFF000000u);

class Canvas {
public:
    Canvas(Pixmap& picture, DrawScale scale) : picture(picture), scale(scale), factor(scale.factor()) {}

    // Blends `paint` over every pixel of the box by the shape's coverage.
    void fill(const Shape& shape, const Paint& paint, float opacity = 1.0f);
    void fill(const Shape& shape, Rgb colour, float opacity = 1.0f) { fill(shape, solid(colour), opacity); }
    // Restricts fills to a box (100 % pixels); the default is the whole picture.
    void setBox(int left, int top, int right, int bottom);
    void resetBox();

    // Text with its baseline at y; `condense` < 1 narrows the letters.
    void text(float x, float baseline, const char* text, int size, bool bold, Rgb colour,
              float condense = 1.0f);
    void centredText(float cx, float baseline, const char* text, int size, bool bold, Rgb colour,
                     float condense = 1.0f);
    float textWidth(const char* text, int size, bool bold, float condense = 1.0f) const;

    Pixmap& pixels() { return picture; }
    DrawScale getScale() const { return scale; }

private:
    Pixmap& picture;
    DrawScale scale;
    float factor;
    int boxLeft = 0;
    int boxTop = 0;
    int boxRight = 1 << 20;
    int boxBottom = 1 << 20;
};

} // namespace kuvaro::art
