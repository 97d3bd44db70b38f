// SPDX-License-Identifier: GPL-2.0-or-later
#include "tools/artwork/Theme.h"

#include <algorithm>
#include <cmath>

namespace kuvaro::art {

// Supplies the surface and fittings that the bitmaps share. paintPanel asks panelSurface for the
// colour of each pixel, and as that colour depends on the window row alone, pictures drawn
// separately agree wherever they lie over the same rows. The other helpers build relief by
// stacking fills, each covering part of the one before, so their order matters. cutOut works on
// finished pixels and belongs after the drawing of its box.
Rgb panelSurface(int, int y) {
    const float t = std::clamp(static_cast<float>(y) / 579.0f, 0.0f, 1.0f);
    // A fixed pseudo-random brightness per row: brushed metal without per-pixel noise.
    const unsigned h = static_cast<unsigned>(y + 7) * 2654435761u;
    // The remainder 0..4 becomes -2..2, so red and green move by at most 1.4 and blue by 1.6; row
    // 0 gets 0 and row 1 gets -2. The shift skips the product's low bits, which repeat quickly
    // from row to row.
    const float brush = static_cast<float>((h >> 13) % 5) - 2.0f;
    const Rgb base = mix(kPanelTop, kPanelBottom, t);
    return {base.r + brush * 0.7f, base.g + brush * 0.7f, base.b + brush * 0.8f};
}

void paintPanel(Pixmap& picture, int originX, int originY, DrawScale scale) {
    // Each picture pixel takes the surface of the window pixel it lies in, so that a bitmap painted at its
    // place in the window matches the background under it at every scale.
    const int left = scale.toDevice(originX);
    const int top = scale.toDevice(originY);
    for (int y = 0; y < picture.height(); ++y) {
        std::uint32_t* line = picture.row(y);
        // The origin is added in device pixels before converting back, so rounding falls on the
        // same window rows as in the full background.
        const int windowY = scale.toLogical(top + y);
        for (int x = 0; x < picture.width(); ++x) {
            line[x] = pixelOf(panelSurface(scale.toLogical(left + x), windowY));
        }
    }
}

void recess(Canvas& canvas, float left, float top, float right, float bottom, float radius, Rgb fill) {
    canvas.fill(roundRect(left, top, right, bottom, radius), kRecessEdgeLight);
    // Stopping one unit short leaves the light layer showing as the lower edge; the inset fill
    // then leaves a dark rim.
    canvas.fill(roundRect(left, top, right, bottom - 1, radius), kRecessEdgeDark);
    canvas.fill(roundRect(left + 1, top + 1, right - 1, bottom - 1, std::max(radius - 1, 0.0f)), fill);
}

void lcdWindow(Canvas& canvas, int left, int top, int right, int bottom) {
    const float l = static_cast<float>(left);
    const float t = static_cast<float>(top);
    const float r = static_cast<float>(right);
    const float b = static_cast<float>(bottom);
    // A bevel just outside the field, the glass inside it (the field draws its own black frame).
    canvas.fill(roundRect(l - 2, t - 2, r + 2, b + 2, 2), kRecessEdgeLight);
    canvas.fill(roundRect(l - 2, t - 2, r + 2, b + 1, 2), kRecessEdgeDark);
    canvas.fill(roundRect(l, t, r, b, 0), vertical(kLcdShade, kLcd, t, t + 4));
}

void label(Canvas& canvas, float cx, float baseline, const char* text, float maxWidth, int size, Rgb colour) {
    const float natural = canvas.textWidth(text, size, true);
    // Text is only ever narrowed: 40 units into 34 gives 0.85, while a shorter text keeps 1.
    const float condense = std::min(1.0f, maxWidth / natural);
    canvas.centredText(cx, baseline, text, size, true, colour, condense);
}

void header(Canvas& canvas, float x, float baseline, const char* text, float ruleEnd) {
    canvas.text(x, baseline, text, 9, true, kAccent);
    const float start = x + canvas.textWidth(text, 9, true) + 5;
    // A title that already reaches ruleEnd gets no rule.
    if (ruleEnd > start) {
        canvas.fill(roundRect(start, baseline - 4, ruleEnd, baseline - 3, 0), kAccentDim);
    }
}

void cutOut(Pixmap& picture, DrawScale scale, const Shape& outline, int left, int top, int right,
            int bottom) {
    // The mask has the picture's size and scale, so its pixels match the picture's one to one;
    // black means not covered.
    Pixmap coverage(picture.width(), picture.height(), 0xFF000000u);
    Canvas mask(coverage, scale);
    mask.setBox(left, top, right, bottom);
    mask.fill(outline, rgb(255, 255, 255));
    const CRect box = scale.toDevice(CRect(left, top, right, bottom));
    for (int y = std::max(box.top, 0); y < std::min(box.bottom, picture.height()); ++y) {
        for (int x = std::max(box.left, 0); x < std::min(box.right, picture.width()); ++x) {
            // White on black keeps the mask grey, so the low byte alone gives the coverage,
            // 0..255.
            if ((coverage.row(y)[x] & 0xFF) < 128) {
                picture.row(y)[x] = kMagenta;
            }
        }
    }
}

void screw(Canvas& canvas, float cx, float cy) {
    canvas.fill(circle(cx, cy + 0.6f, 3.6f), rgb(80, 82, 88));
    canvas.fill(circle(cx, cy, 3.4f), rgb(16, 16, 18));
    canvas.fill(circle(cx, cy, 2.8f), vertical(rgb(150, 152, 158), rgb(70, 72, 78), cy - 3, cy + 3));
    canvas.fill(
        polygon(
            {{cx - 2.2f, cy + 1.4f}, {cx - 1.4f, cy + 2.2f}, {cx + 2.2f, cy - 1.4f}, {cx + 1.4f, cy - 2.2f}}),
        rgb(30, 30, 34));
}

} // namespace kuvaro::art
