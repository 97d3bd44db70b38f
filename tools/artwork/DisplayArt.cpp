// SPDX-License-Identifier: GPL-2.0-or-later
// The round display: its six grid backgrounds and the two marker films. The display's disc has radius
// 120 around the middle of its 280 × 280 view; markers sit on radius 130, in the dark track from 122 to 138.
#include "tools/artwork/Artwork.h"
#include "tools/artwork/Theme.h"

#include <cmath>
#include <numbers>

namespace kuvaro::art {

namespace {

constexpr float kCentre = 140.0f;
constexpr float kTau = 2.0f * std::numbers::pi_v<float>;

// A straight band of half-width `half` from radius r0 to r1 along angle `a` (clockwise from up).
Shape spoke(float cx, float cy, float a, float r0, float r1, float half) {
    const float sx = std::sin(a);
    const float sy = -std::cos(a);
    const float px = -sy * half;
    const float py = sx * half;
    return polygon({{cx + sx * r0 + px, cy + sy * r0 + py},
                    {cx + sx * r1 + px, cy + sy * r1 + py},
                    {cx + sx * r1 - px, cy + sy * r1 - py},
                    {cx + sx * r0 - px, cy + sy * r0 - py}});
}

// A ring segment from angle a0 to a1 between radii r0 and r1.
Shape arc(float cx, float cy, float a0, float a1, float r0, float r1) {
    std::vector<std::pair<float, float>> points;
    const int steps = 12;
    for (int i = 0; i <= steps; ++i) {
        const float a = a0 + (a1 - a0) * static_cast<float>(i) / steps;
        points.emplace_back(cx + std::sin(a) * r1, cy - std::cos(a) * r1);
    }
    for (int i = steps; i >= 0; --i) {
        const float a = a0 + (a1 - a0) * static_cast<float>(i) / steps;
        points.emplace_back(cx + std::sin(a) * r0, cy - std::cos(a) * r0);
    }
    return polygon(std::move(points));
}

} // namespace

Pixmap drawGrid(int divisions, DrawScale scale) {
    Pixmap picture = scaledPicture(scale, 280, 280);
    paintPanel(picture, 243, 40, scale);
    Canvas canvas(picture, scale);
    const float c = kCentre;
    // Bezel, marker track and the glass of the disc.
    canvas.fill(circle(c, c + 1, 140), rgb(78, 80, 88));
    canvas.fill(circle(c, c, 140), rgb(12, 12, 14));
    canvas.fill(circle(c, c, 139), vertical(rgb(64, 64, 70), rgb(30, 30, 34), c - 139, c + 139));
    canvas.fill(circle(c, c, 138.5f), kMarkerTrack);
    canvas.fill(ring(c, c, 121, 122.5f), rgb(70, 56, 40));
    canvas.fill(circle(c, c, 121), [c](float x, float y) {
        const float d = std::sqrt((x - c) * (x - c) + (y - c) * (y - c)) / 121.0f;
        return mix(rgb(104, 80, 58), rgb(54, 42, 36), d);
    });
    // Fine degree ticks in the track, every 1/64 turn; the division lines are drawn stronger below.
    for (int i = 0; i < 64; ++i) {
        canvas.fill(spoke(c, c, kTau * i / 64.0f, 134, 138, 0.35f), rgb(70, 64, 58));
    }
    // Rings at the waveform's middle radius and the hub.
    canvas.fill(ring(c, c, 64.6f, 65.4f), rgb(150, 118, 80), 0.6f);
    canvas.fill(ring(c, c, 14.5f, 16.0f), rgb(180, 140, 90));
    canvas.fill(circle(c, c, 14.5f), rgb(40, 32, 28));
    canvas.fill(circle(c, c, 3), kAccent);
    // The divisions: one line per grid step round the circle, from the hub into the track.
    const float width = divisions >= 32 ? 0.45f : divisions >= 16 ? 0.55f : 0.7f;
    for (int i = 0; i < divisions; ++i) {
        const float a = kTau * static_cast<float>(i) / static_cast<float>(divisions);
        canvas.fill(spoke(c, c, a, 17, 120, width), rgb(255, 214, 150), i == 0 ? 0.95f : 0.7f);
        canvas.fill(spoke(c, c, a, 122, 134, 0.9f), rgb(236, 190, 120));
    }
    // The start of the turn is marked at the top with a small triangle outside the track.
    canvas.fill(polygon({{c - 4, 1.5f}, {c + 4, 1.5f}, {c, 7.0f}}), kAccent);
    return picture;
}

Pixmap drawMarkerFilm(bool start, DrawScale scale) {
    Pixmap picture = scaledPicture(scale, 520, 624, kMagenta);
    const Rgb body = start ? rgb(255, 206, 70) : rgb(238, 86, 58);
    const Rgb edge = start ? rgb(120, 84, 10) : rgb(100, 24, 14);
    for (int frame = 0; frame < 120; ++frame) {
        const int cellX = (frame % 10) * 52;
        const int cellY = (frame / 10) * 52;
        // The view's centre as seen from this cell: the marker point (radius 130) is the cell's middle.
        const float a = kTau * static_cast<float>(frame) / 120.0f;
        const float cx = cellX + 26.0f - 130.0f * std::sin(a);
        const float cy = cellY + 26.0f + 130.0f * std::cos(a);
        Pixmap cell = scaledPicture(scale, 52, 52, pixelOf(kMarkerTrack));
        Canvas canvas(cell, scale);
        const float ox = cx - cellX;
        const float oy = cy - cellY;
        // Needle along the radius, tip towards the centre, and a flag that shows which end this is:
        // the start's flag runs clockwise on the outside, the end's anticlockwise on the inside.
        const float flag0 = start ? a + 0.03f : a - 0.165f;
        const float flag1 = start ? a + 0.165f : a - 0.03f;
        const float flagInner = start ? 130.5f : 121.0f;
        const float flagOuter = start ? 140.0f : 130.5f;
        const Shape needle =
            unite(polygon({{ox + std::sin(a) * 116.0f, oy - std::cos(a) * 116.0f},
                           {ox + std::sin(a + 0.045f) * 141.0f, oy - std::cos(a + 0.045f) * 141.0f},
                           {ox + std::sin(a - 0.045f) * 141.0f, oy - std::cos(a - 0.045f) * 141.0f}}),
                  spoke(ox, oy, a, 116.5f, 141.0f, 1.6f));
        const Shape flag = arc(ox, oy, flag0, flag1, flagInner, flagOuter);
        const Shape whole = unite(needle, flag);
        canvas.fill(whole, edge);
        canvas.fill(unite(spoke(ox, oy, a, 119.5f, 139.0f, 1.3f),
                          arc(ox, oy, flag0 + 0.012f, flag1 - 0.012f, flagInner + 1.2f, flagOuter - 1.2f)),
                    body);
        canvas.fill(spoke(ox, oy, a, 121.0f, 138.0f, 0.45f), rgb(255, 250, 230), 0.8f);
        // Pixels the shape barely touches become transparent; the rest keep their blend with the track.
        Pixmap coverage = scaledPicture(scale, 52, 52, 0xFF000000u);
        Canvas mask(coverage, scale);
        mask.fill(whole, rgb(255, 255, 255));
        const int left = scale.toDevice(cellX);
        const int top = scale.toDevice(cellY);
        for (int y = 0; y < cell.height() && top + y < picture.height(); ++y) {
            for (int x = 0; x < cell.width() && left + x < picture.width(); ++x) {
                const bool covered = (coverage.row(y)[x] & 0xFF) >= 80;
                picture.row(top + y)[left + x] = covered ? cell.row(y)[x] : kMagenta;
            }
        }
    }
    return picture;
}

} // namespace kuvaro::art
