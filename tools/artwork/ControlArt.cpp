// SPDX-License-Identifier: GPL-2.0-or-later
// Switches, the fader handle, the small icons and the activity light. Films hold their frames stacked:
// off (released) above on (pressed). Everything outside a control's body is magenta (transparent),
// except for the activity light, which is drawn opaque on the panel it sits on.
#include "tools/artwork/Artwork.h"
#include "tools/artwork/Theme.h"

#include <cmath>

namespace kuvaro::art {

namespace {

// A hardware push button in its bezel; `lit` raises the cap and lights it.
void button(Canvas& canvas, float l, float t, float r, float b, float radius, bool lit) {
    // The dark body fills the whole outline and the cap starts one pixel further in, so what
    // remains visible of the body is the bezel. Callers pass the same outline to cutOut
    // afterwards; the two must change together.
    canvas.fill(roundRect(l, t, r, b, radius), rgb(8, 8, 10));
    canvas.fill(roundRect(l + 1, t + 1, r - 1, b - 1, radius - 0.5f),
                lit ? vertical(rgb(112, 112, 120), rgb(70, 70, 78), t, b)
                    : vertical(rgb(92, 93, 100), rgb(48, 49, 55), t, b));
    // A highlight one pixel high just under the cap's top edge, stronger when lit. It is blended
    // over the cap and so has to follow it.
    canvas.fill(roundRect(l + 1.5f, t + 1.2f, r - 1.5f, t + 2.2f, 0.5f), rgb(255, 255, 255),
                lit ? 0.28f : 0.18f);
}

// An LED bar on a cap: dark red when off, glowing amber when on.
void ledBar(Canvas& canvas, float l, float t, float r, float b, bool on) {
    if (on) {
        // The halo reaches 1.5 pixels beyond the bar on each side and is drawn first, so the
        // opaque bar leaves only its rim showing. A caller needs that much room round the bar: in
        // drawSwitch the halo spans y + 4.5 to y + 11.5 of a 16-pixel frame.
        canvas.fill(roundRect(l - 1.5f, t - 1.5f, r + 1.5f, b + 1.5f, 2.5f), kLed, 0.35f);
        canvas.fill(roundRect(l, t, r, b, 1.2f), vertical(rgb(255, 236, 170), rgb(255, 150, 30), t, b));
    } else {
        canvas.fill(roundRect(l, t, r, b, 1.2f), vertical(rgb(40, 18, 14), rgb(70, 30, 22), t, b));
    }
}

} // namespace

Pixmap drawSwitch(DrawScale scale) {
    // Fills blend with this panel colour, so the partly covered pixels on the rounded corners
    // shade towards the panel and not towards black.
    Pixmap picture = scaledPicture(scale, 28, 32, pixelOf(kPanelMid));
    Canvas canvas(picture, scale);
    // `on` is both the frame's index and its state: 0 draws the released frame at y = 0, 1 the
    // pressed one at y = 16.
    for (int on = 0; on < 2; ++on) {
        const float y = on * 16.0f;
        // The clip box ends exactly where the next frame's box begins, so neither frame can paint
        // into the other at any scale.
        canvas.setBox(0, static_cast<int>(y), 28, static_cast<int>(y) + 16);
        button(canvas, 0, y, 28, y + 16, 3.5f, on);
        ledBar(canvas, 6, y + 6, 22, y + 10, on);
        // Comes after the frame's last fill, because a fill made later would blend with what the
        // cut left there.
        cutOut(picture, scale, roundRect(0, y, 28, y + 16, 3.5f), 0, static_cast<int>(y), 28,
               static_cast<int>(y) + 16);
    }
    return picture;
}

Pixmap drawProcessSwitch(DrawScale scale) {
    Pixmap picture = scaledPicture(scale, 27, 30, pixelOf(kPanelMid));
    Canvas canvas(picture, scale);
    // Same frame loop as drawSwitch with a step of 15. The body is drawn here and not by button,
    // as this cap is amber in both states and only its brightness and the ink change.
    for (int on = 0; on < 2; ++on) {
        const float y = on * 15.0f;
        canvas.setBox(0, static_cast<int>(y), 27, static_cast<int>(y) + 15);
        canvas.fill(roundRect(0, y, 27, y + 15, 3.5f), rgb(8, 8, 10));
        canvas.fill(roundRect(1, y + 1, 26, y + 14, 3),
                    on ? vertical(rgb(255, 200, 96), rgb(226, 128, 24), y, y + 15)
                       : vertical(rgb(150, 96, 40), rgb(96, 56, 20), y, y + 15));
        canvas.fill(roundRect(2, y + 1.3f, 25, y + 2.3f, 0.5f), rgb(255, 255, 255), 0.3f);
        // A play arrow and a bar: apply the settings.
        const Rgb ink = on ? rgb(40, 20, 4) : rgb(250, 214, 160);
        // Arrow and bar share the height y + 4 to y + 11, centred on the frame's middle at y +
        // 7.5, with a one-pixel gap between them (16 to 17).
        canvas.fill(polygon({{9.5f, y + 4}, {16, y + 7.5f}, {9.5f, y + 11}}), ink);
        canvas.fill(roundRect(17, y + 4, 18.8f, y + 11, 0.5f), ink);
        cutOut(picture, scale, roundRect(0, y, 27, y + 15, 3.5f), 0, static_cast<int>(y), 27,
               static_cast<int>(y) + 15);
    }
    return picture;
}

Pixmap drawFaderHandle(DrawScale scale) {
    // Released handle in the upper ten rows, pressed below: the fader shows one or the other half.
    Pixmap picture = scaledPicture(scale, 23, 20, pixelOf(kPanelMid));
    Canvas canvas(picture, scale);
    for (int pressed = 0; pressed < 2; ++pressed) {
        const float y = pressed * 10.0f;
        canvas.setBox(0, static_cast<int>(y), 23, static_cast<int>(y) + 10);
        canvas.fill(roundRect(0, y, 23, y + 10, 2), rgb(6, 6, 8));
        canvas.fill(roundRect(1, y + 1, 22, y + 9, 1.5f),
                    vertical(rgb(196, 198, 204), rgb(96, 98, 106), y, y + 10));
        // A dark groove across the whole cap; the next fill covers its middle with the indicator
        // line, leaving dark ends from 1 to 4 and from 19 to 22.
        canvas.fill(roundRect(1, y + 4.5f, 22, y + 5.5f, 0), rgb(30, 30, 34));
        canvas.fill(roundRect(4, y + 4.2f, 19, y + 5.8f, 0.6f), pressed ? kLed : rgb(250, 250, 250),
                    pressed ? 1.0f : 0.85f);
        cutOut(picture, scale, roundRect(0, y, 23, y + 10, 2), 0, static_cast<int>(y), 23,
               static_cast<int>(y) + 10);
    }
    return picture;
}

Pixmap drawDragIcon(DrawScale scale) {
    // A small sample card: accepted (with a plus) above refused (crossed out).
    Pixmap picture = scaledPicture(scale, 15, 30, pixelOf(kPanelMid));
    Canvas canvas(picture, scale);
    for (int refused = 0; refused < 2; ++refused) {
        const float y = refused * 15.0f;
        canvas.setBox(0, static_cast<int>(y), 15, static_cast<int>(y) + 15);
        canvas.fill(roundRect(0.5f, y + 0.5f, 14.5f, y + 14.5f, 2.5f), rgb(10, 10, 12));
        canvas.fill(roundRect(1.5f, y + 1.5f, 13.5f, y + 13.5f, 2),
                    refused ? rgb(90, 90, 96) : rgb(250, 190, 80));
        const Rgb ink = refused ? rgb(40, 40, 44) : rgb(60, 30, 0);
        // Five bars of a small waveform, 1.2 wide and 2 apart, so they span 3 to 12.2 within the
        // card. The half-height h runs from 1.5 to at most 3.7; for i = 2 the sine is almost 0 and
        // h is about 1.6.
        for (int i = 0; i < 5; ++i) {
            const float h = 1.5f + 2.2f * std::fabs(std::sin(1.3f * i + 0.6f));
            canvas.fill(roundRect(3.0f + 2 * i, y + 7.5f - h, 4.2f + 2 * i, y + 7.5f + h, 0.4f), ink);
        }
        if (refused) {
            // A diagonal stripe from top left to bottom right, drawn last so that it crosses the
            // bars.
            canvas.fill(polygon({{2, y + 3.5f}, {3.5f, y + 2}, {13, y + 11.5f}, {11.5f, y + 13}}),
                        rgb(230, 60, 50));
        }
        // The card is inset by half a pixel, so cutOut gets that inset outline but the limits of
        // the full 15-pixel frame.
        cutOut(picture, scale, roundRect(0.5f, y + 0.5f, 14.5f, y + 14.5f, 2.5f), 0, static_cast<int>(y), 15,
               static_cast<int>(y) + 15);
    }
    return picture;
}

Pixmap drawBackSwitch(DrawScale scale) {
    Pixmap picture = scaledPicture(scale, 13, 26, pixelOf(kPanelMid));
    Canvas canvas(picture, scale);
    for (int on = 0; on < 2; ++on) {
        const float y = on * 13.0f;
        canvas.setBox(0, static_cast<int>(y), 13, static_cast<int>(y) + 13);
        button(canvas, 0, y, 13, y + 13, 3, on);
        // The arrow points left, its tip at the middle of the 13-pixel frame; only its colour and
        // the cap tell the two states apart.
        canvas.fill(polygon({{3.2f, y + 6.5f}, {8.6f, y + 3}, {8.6f, y + 10}}),
                    on ? kLed : rgb(220, 222, 228));
        cutOut(picture, scale, roundRect(0, y, 13, y + 13, 3), 0, static_cast<int>(y), 13,
               static_cast<int>(y) + 13);
    }
    return picture;
}

Pixmap drawRowIcon(DrawScale scale) {
    // Drawn on the list's screen colour, so the kept edges match the rows.
    Pixmap picture = scaledPicture(scale, 9, 18, pixelOf(kScreen));
    Canvas canvas(picture, scale);
    for (int playing = 0; playing < 2; ++playing) {
        const float y = playing * 9.0f;
        canvas.setBox(0, static_cast<int>(y), 9, static_cast<int>(y) + 9);
        // This icon has no bezel, so the arrow itself is both the filled shape and the outline
        // given to cutOut.
        const Shape arrow = polygon({{1, y + 0.5f}, {8.5f, y + 4.5f}, {1, y + 8.5f}});
        if (playing) {
            canvas.fill(arrow, rgb(120, 255, 140));
        } else {
            canvas.fill(arrow, rgb(150, 152, 160));
            // A smaller triangle in the screen colour makes the idle arrow look hollow. It lies
            // within the outline passed to cutOut, so the middle belongs to the icon's body.
            canvas.fill(polygon({{2.6f, y + 3.0f}, {5.8f, y + 4.5f}, {2.6f, y + 6.0f}}), kScreen);
        }
        cutOut(picture, scale, arrow, 0, static_cast<int>(y), 9, static_cast<int>(y) + 9);
    }
    return picture;
}

Pixmap drawProgramSwitch(DrawScale scale) {
    Pixmap picture = scaledPicture(scale, 18, 26, pixelOf(kPanelMid));
    Canvas canvas(picture, scale);
    for (int on = 0; on < 2; ++on) {
        const float y = on * 13.0f;
        canvas.setBox(0, static_cast<int>(y), 18, static_cast<int>(y) + 13);
        button(canvas, 0, y, 18, y + 13, 3, on);
        // The bar and its halo take y + 3.5 to y + 9.5, which fits the 13-pixel frame.
        ledBar(canvas, 4, y + 5, 14, y + 8, on);
        cutOut(picture, scale, roundRect(0, y, 18, y + 13, 3), 0, static_cast<int>(y), 18,
               static_cast<int>(y) + 13);
    }
    return picture;
}

Pixmap drawActivityLight(DrawScale scale) {
    Pixmap picture = scaledPicture(scale, 24, 48);
    for (int on = 0; on < 2; ++on) {
        // Each state gets its own picture, so the shapes below need no vertical offset and
        // paintPanel receives the same arguments for both. The panel has to be painted before the
        // circles, which blend over it.
        Pixmap frame = scaledPicture(scale, 24, 24);
        paintPanel(frame, 21, 17, scale);
        Canvas canvas(frame, scale);
        // Sits 0.6 lower than the dark circle of the same radius drawn next, so only a thin light
        // crescent remains along the bottom edge.
        canvas.fill(circle(12, 12.6f, 10.5f), rgb(84, 86, 92));
        canvas.fill(circle(12, 12, 10.5f), rgb(10, 10, 12));
        canvas.fill(circle(12, 12, 9.5f), vertical(rgb(120, 122, 130), rgb(40, 41, 46), 2, 22));
        canvas.fill(circle(12, 12, 7.5f), rgb(8, 8, 9));
        if (on) {
            canvas.fill(circle(12, 12, 6.8f), [](float x, float y) {
                // Distance from a point up and left of the centre, which makes the glow look lit
                // from there. Full green is reached about 5.8 pixels out (7 / 1.2); the far edge
                // of the lens lies beyond that, so min has to stop mix from overshooting.
                const float d = std::sqrt((x - 11) * (x - 11) + (y - 10.5f) * (y - 10.5f)) / 7.0f;
                return mix(rgb(230, 255, 220), rgb(40, 210, 70), std::min(1.0f, d * 1.2f));
            });
        } else {
            canvas.fill(circle(12, 12, 6.8f), vertical(rgb(30, 56, 34), rgb(16, 34, 20), 5, 19));
        }
        // The reflection goes on last, over the lens, and is fainter when the light is off.
        canvas.fill(circle(10, 9.5f, 2.2f), rgb(255, 255, 255), on ? 0.65f : 0.18f);
        const int top = scale.toDevice(on * 24);
        // Frame heights and the film's height are rounded separately, so the second check stops a
        // frame's last row from running past the film.
        for (int y = 0; y < frame.height() && top + y < picture.height(); ++y) {
            std::copy(frame.row(y), frame.row(y) + frame.width(), picture.row(top + y));
        }
    }
    return picture;
}

} // namespace kuvaro::art
