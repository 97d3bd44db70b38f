// SPDX-License-Identifier: GPL-2.0-or-later
// The panel's colours and the pieces every bitmap shares, so that bitmaps drawn opaque over the window
// background match it pixel for pixel.
#pragma once

#include "tools/artwork/Canvas.h"

namespace kuvaro::art {

constexpr Rgb kPanelTop = rgb(50, 51, 56);
constexpr Rgb kPanelBottom = rgb(36, 37, 41);
constexpr Rgb kRecess = rgb(27, 28, 31);
constexpr Rgb kRecessEdgeDark = rgb(14, 14, 16);
constexpr Rgb kRecessEdgeLight = rgb(74, 75, 82);
constexpr Rgb kLabel = rgb(204, 206, 212);
constexpr Rgb kLabelDim = rgb(140, 142, 150);
constexpr Rgb kAccent = rgb(246, 164, 46);
constexpr Rgb kAccentDim = rgb(120, 74, 22);
constexpr Rgb kLcd = rgb(222, 210, 164);
constexpr Rgb kLcdShade = rgb(176, 164, 120);
constexpr Rgb kScreen = rgb(21, 22, 25);
constexpr Rgb kMarkerTrack = rgb(24, 22, 21);
constexpr Rgb kLed = rgb(255, 176, 52);

// The window background's base surface at window pixel (x, y): a vertical gradient with faint brushing.
Rgb panelSurface(int x, int y);
// Paints the base surface over `picture` (drawn at `scale`), whose top-left lies at window pixel
// (originX, originY).
void paintPanel(Pixmap& picture, int originX, int originY, DrawScale scale);

// A recessed area (a section or a screen) with a lighter lower edge.
void recess(Canvas& canvas, float left, float top, float right, float bottom, float radius, Rgb fill);
// A pale display window for text in black, exactly over a field's rectangle.
void lcdWindow(Canvas& canvas, int left, int top, int right, int bottom);
// A small caption centred at cx with its baseline at y, narrowed to fit `maxWidth`.
void label(Canvas& canvas, float cx, float baseline, const char* text, float maxWidth = 200.0f, int size = 9,
           Rgb colour = kLabel);
// A section title at (x, baseline) followed by a thin rule to `ruleEnd`.
void header(Canvas& canvas, float x, float baseline, const char* text, float ruleEnd);
// Transparent bitmaps are drawn on this colour (close to the panel) and then cut out, so that the
// edges they keep blend towards the panel rather than towards magenta.
constexpr Rgb kPanelMid = rgb(44, 45, 49);
// Makes every pixel of the box (100 % pixels) that `outline` covers less than half of magenta.
void cutOut(Pixmap& picture, DrawScale scale, const Shape& outline, int left, int top, int right, int bottom);
// A screw head.
void screw(Canvas& canvas, float cx, float cy);

} // namespace kuvaro::art
