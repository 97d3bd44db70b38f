// SPDX-License-Identifier: GPL-2.0-or-later
// The key films. Each has three bands, one per key state (empty, filled, marked), each band the released
// key above the pressed key. White keys come in four shapes side by side: notch on the right (C, F), both
// sides (D, G, A), the left (E, B), and the first key of the keyboard. Notches are transparent: the black
// keys are drawn there.
#include "tools/artwork/Artwork.h"
#include "tools/artwork/Theme.h"

namespace kuvaro::art {

namespace {

struct KeyColours {
    Rgb top;
    Rgb bottom;
    Rgb lip;
};

KeyColours whiteColours(int state) {
    switch (state) {
    case 0:
        return {rgb(178, 176, 170), rgb(150, 148, 142), rgb(120, 118, 112)};
    case 1:
        return {rgb(250, 248, 240), rgb(222, 218, 206), rgb(170, 166, 156)};
    default:
        return {rgb(255, 222, 150), rgb(246, 176, 70), rgb(176, 112, 36)};
    }
}

KeyColours blackColours(int state) {
    switch (state) {
    case 0:
        return {rgb(86, 86, 90), rgb(62, 62, 66), rgb(40, 40, 44)};
    case 1:
        return {rgb(52, 52, 56), rgb(18, 18, 20), rgb(70, 70, 76)};
    default:
        return {rgb(236, 150, 40), rgb(170, 92, 18), rgb(250, 196, 110)};
    }
}

} // namespace

Pixmap drawWhiteKeys(DrawScale scale) {
    Pixmap picture = scaledPicture(scale, 80, 216, pixelOf(rgb(20, 20, 22)));
    Canvas canvas(picture, scale);
    for (int shape = 0; shape < 4; ++shape) {
        const float x0 = shape * 20.0f;
        const bool notchLeft = shape == 1 || shape == 2;
        const bool notchRight = shape == 0 || shape == 1 || shape == 3;
        for (int state = 0; state < 3; ++state) {
            const KeyColours k = whiteColours(state);
            for (int pressed = 0; pressed < 2; ++pressed) {
                const float y0 = state * 72.0f + pressed * 36.0f;
                canvas.setBox(static_cast<int>(x0), static_cast<int>(y0), static_cast<int>(x0) + 20,
                              static_cast<int>(y0) + 36);
                // The key's face without its notches; column 19 stays open as the gap to the next key.
                Shape face = roundRect(x0, y0 - 3, x0 + 19, y0 + 36, 2.5f);
                if (notchLeft) {
                    face = subtract(face, roundRect(x0 - 1, y0 - 1, x0 + 7, y0 + 21, 1));
                }
                if (notchRight) {
                    face = subtract(face, roundRect(x0 + 11, y0 - 1, x0 + 21, y0 + 21, 1));
                }
                const float lip = pressed ? 2.0f : 4.0f;
                canvas.fill(face, k.lip);
                canvas.setBox(static_cast<int>(x0), static_cast<int>(y0), static_cast<int>(x0) + 20,
                              static_cast<int>(y0 + 36 - lip));
                canvas.fill(face, vertical(pressed ? art::scale(k.top, 0.9f) : k.top,
                                           pressed ? art::scale(k.bottom, 0.88f) : k.bottom, y0, y0 + 36));
                canvas.setBox(static_cast<int>(x0), static_cast<int>(y0), static_cast<int>(x0) + 20,
                              static_cast<int>(y0) + 36);
                // Shade along the left edge, deeper for the first key and while pressed.
                canvas.fill(roundRect(x0, y0, x0 + (shape == 3 ? 2.0f : 1.0f), y0 + 36 - lip, 0),
                            rgb(0, 0, 0), shape == 3 ? 0.35f : 0.15f);
                if (pressed) {
                    // The pressed key sinks under its neighbours: a shadow at its far end.
                    canvas.setBox(static_cast<int>(x0), static_cast<int>(y0), static_cast<int>(x0) + 20,
                                  static_cast<int>(y0) + 5);
                    canvas.fill(face, vertical(rgb(0, 0, 0), art::scale(k.top, 0.9f), y0, y0 + 5), 0.35f);
                    canvas.setBox(static_cast<int>(x0), static_cast<int>(y0), static_cast<int>(x0) + 20,
                                  static_cast<int>(y0) + 36);
                }
                // A small dot shows a filled key, a bar a marked one: state reads without colour.
                if (state == 1) {
                    canvas.fill(circle(x0 + 9.5f, y0 + 29 - lip + (pressed ? 1 : 0), 1.6f),
                                rgb(120, 118, 110));
                } else if (state == 2) {
                    canvas.fill(roundRect(x0 + 5, y0 + 27 - lip, x0 + 14, y0 + 29.5f - lip, 1),
                                rgb(120, 60, 0));
                }
                cutOut(picture, scale, face, static_cast<int>(x0), static_cast<int>(y0),
                       static_cast<int>(x0) + 20, static_cast<int>(y0) + 36);
            }
        }
    }
    canvas.resetBox();
    return picture;
}

Pixmap drawBlackKeys(DrawScale scale) {
    Pixmap picture = scaledPicture(scale, 14, 120, pixelOf(rgb(20, 20, 22)));
    Canvas canvas(picture, scale);
    for (int state = 0; state < 3; ++state) {
        const KeyColours k = blackColours(state);
        for (int pressed = 0; pressed < 2; ++pressed) {
            const float y0 = state * 40.0f + pressed * 20.0f;
            canvas.setBox(0, static_cast<int>(y0), 14, static_cast<int>(y0) + 20);
            const Shape body = roundRect(0, y0 - 3, 14, y0 + 20, 2);
            canvas.fill(body, rgb(8, 8, 9));
            const float front = pressed ? 2.0f : 4.5f;
            canvas.fill(roundRect(1, y0 - 3, 13, y0 + 20 - front, 1.5f),
                        vertical(k.top, k.bottom, y0, y0 + 20));
            canvas.fill(roundRect(1.5f, y0 + 20 - front, 12.5f, y0 + 19.2f, 1), k.lip);
            // The gloss stripe that makes the key read as a raised body.
            canvas.fill(roundRect(3, y0, 5, y0 + 14 - front, 1), rgb(255, 255, 255), pressed ? 0.08f : 0.16f);
            if (state == 1) {
                canvas.fill(circle(7, y0 + 12 - front + (pressed ? 1 : 0), 1.3f), rgb(120, 120, 126));
            }
            cutOut(picture, scale, body, 0, static_cast<int>(y0), 14, static_cast<int>(y0) + 20);
        }
    }
    canvas.resetBox();
    return picture;
}

} // namespace kuvaro::art
