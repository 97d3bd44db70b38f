// SPDX-License-Identifier: GPL-2.0-or-later
// The window background (upper panel with its sections, lower panel with the browser) and the expand bar.
// Every label sits at the control it names; the text fields and menus get pale display windows exactly
// under their rectangles, since they draw black text on the background seen under them.
#include "tools/artwork/Artwork.h"
#include "tools/artwork/Theme.h"

#include "toolkit/draw/Raster.h"

#include <cmath>

namespace kuvaro::art {

namespace {

constexpr Rgb kSection = rgb(37, 38, 42);

// A section's recess and title; the title's rule runs to `ruleEnd`, or to the section's right edge for 0.
void section(Canvas& canvas, float left, float top, float right, float bottom, const char* title,
             float ruleEnd = 0) {
    recess(canvas, left, top, right, bottom, 5, kSection);
    header(canvas, left + 6, top + 9, title, ruleEnd > 0 ? ruleEnd : right - 6);
}

// The slot and scale a fader at x (rectangle x .. x + 24, 82 .. 167) moves over.
void faderTrack(Canvas& canvas, float x) {
    for (int i = 0; i <= 10; ++i) {
        const float y = 87.0f + i * 7.5f;
        const float length = i % 5 == 0 ? 5.0f : 3.0f;
        const Rgb colour = i % 5 == 0 ? kLabel : kLabelDim;
        canvas.fill(roundRect(x + 8 - length, y - 0.5f, x + 8, y + 0.5f, 0), colour, 0.8f);
        canvas.fill(roundRect(x + 16, y - 0.5f, x + 16 + length, y + 0.5f, 0), colour, 0.8f);
    }
    canvas.fill(roundRect(x + 10, 84, x + 14, 166, 2), kRecessEdgeLight);
    canvas.fill(roundRect(x + 10, 84, x + 14, 165, 2), rgb(4, 4, 5));
}

void grille(Canvas& canvas, float left, float top, float right, float bottom) {
    for (float y = top; y <= bottom; y += 6) {
        for (float x = left; x <= right; x += 6) {
            canvas.fill(circle(x, y + 0.5f, 1.6f), kRecessEdgeLight, 0.7f);
            canvas.fill(circle(x, y, 1.5f), rgb(10, 10, 12));
        }
    }
}

// Faint lines between a list's rows and columns (the list draws its text over them).
void listRules(Canvas& canvas, int left, int top, int right, int bottom, int rows, int columns) {
    const int rowHeight = (bottom - top) / rows;
    const int columnWidth = (right - left) / columns;
    for (int r = 1; r < rows; ++r) {
        const float y = static_cast<float>(top + r * rowHeight);
        canvas.fill(
            roundRect(static_cast<float>(left + 2), y - 0.5f, static_cast<float>(right - 2), y + 0.5f, 0),
            rgb(34, 35, 40));
    }
    for (int c = 1; c < columns; ++c) {
        const float x = static_cast<float>(left + c * columnWidth);
        canvas.fill(
            roundRect(x - 0.5f, static_cast<float>(top + 2), x + 0.5f, static_cast<float>(bottom - 2), 0),
            rgb(34, 35, 40));
    }
}

} // namespace

Pixmap drawBackground(DrawScale scale) {
    Pixmap picture = scaledPicture(scale, 535, 579);
    paintPanel(picture, 0, 0, scale);
    Canvas canvas(picture, scale);

    // Edges of the casing and the seam between the upper and the lower panel.
    canvas.fill(roundRect(0, 0, 535, 1, 0), rgb(92, 94, 102));
    canvas.fill(roundRect(0, 0, 1, 579, 0), rgb(70, 72, 78));
    canvas.fill(roundRect(534, 0, 535, 579, 0), rgb(16, 16, 18));
    canvas.fill(roundRect(0, 578, 535, 579, 0), rgb(12, 12, 14));
    canvas.fill(roundRect(0, 357, 535, 359, 0), rgb(14, 14, 16));
    canvas.fill(roundRect(0, 359, 535, 360, 0), rgb(78, 80, 86));
    for (const auto& [x, y] : {std::pair{8.0f, 8.0f},
                               {527.0f, 8.0f},
                               {8.0f, 349.0f},
                               {527.0f, 349.0f},
                               {8.0f, 570.0f},
                               {527.0f, 570.0f}}) {
        screw(canvas, x, y);
    }

    // Name plate (its left end holds the activity light), and the model line at the top right.
    canvas.text(52, 41, "KUVARO", 26, true, rgb(236, 236, 240));
    canvas.text(53.5f, 54, "SAMPLE  &  LOOP  INSTRUMENT", 8, true, kAccent, 0.92f);
    canvas.fill(roundRect(350, 30, 520, 31, 0), kAccentDim);
    const float modelWidth = canvas.textWidth("48-SLOT  STRETCH  SAMPLER", 9, true);
    canvas.text(520 - modelWidth, 25, "48-SLOT  STRETCH  SAMPLER", 9, true, kLabelDim);

    // The display (the view draws its own grid backgrounds over this), its legend and the about badge.
    const Pixmap display = drawGrid(8, scale);
    blit(picture, picture.bounds(), scale.toDevice(CRect(243, 40, 523, 320)), display, {0, 0},
         BlitMode::copy);
    canvas.fill(polygon({{252, 336}, {258, 336}, {255, 329}}), rgb(255, 206, 70));
    canvas.text(262, 336, "START", 8, true, kLabelDim);
    canvas.fill(polygon({{294, 336}, {300, 336}, {297, 329}}), rgb(238, 86, 58));
    canvas.text(304, 336, "END", 8, true, kLabelDim);
    canvas.fill(circle(494.5f, 338.5f, 9), kRecessEdgeLight);
    canvas.fill(circle(494.5f, 338, 9), rgb(12, 12, 14));
    canvas.fill(circle(494.5f, 338, 8), vertical(rgb(84, 86, 94), rgb(44, 45, 50), 330, 346));
    canvas.centredText(494.5f, 342.5f, "i", 12, true, kAccent);

    // Envelope: attack, release and volume faders.
    section(canvas, 12, 62, 112, 189, "ENVELOPE");
    const char* envelope[] = {"ATTACK", "RELEASE", "VOLUME"};
    const float envelopeX[] = {21, 50, 79};
    for (int i = 0; i < 3; ++i) {
        faderTrack(canvas, envelopeX[i]);
        label(canvas, envelopeX[i] + 12, 181, envelope[i], 27, 8);
    }

    // Filter: type and slope menus, the filter switch, cutoff and resonance faders.
    section(canvas, 118, 62, 236, 189, "FILTER");
    label(canvas, 144, 81, "TYPE", 34);
    lcdWindow(canvas, 127, 85, 161, 102);
    label(canvas, 144, 117, "SLOPE", 34);
    lcdWindow(canvas, 127, 121, 161, 138);
    label(canvas, 142, 181, "FILTER", 34, 8);
    faderTrack(canvas, 175);
    label(canvas, 187, 181, "CUTOFF", 27, 8);
    faderTrack(canvas, 204);
    label(canvas, 216, 181, "RESO", 27, 8);

    // Time-stretch settings: tempo, semitones, cents, the formant switch and the process switch, and the
    // Host tempo switch (212, 196) in the title row, its label left of it.
    const float hostTempoWidth = canvas.textWidth("HOST TEMPO", 8, true);
    section(canvas, 12, 194, 236, 246, "TIME STRETCH", 204 - hostTempoWidth);
    canvas.text(208 - hostTempoWidth, 205, "HOST TEMPO", 8, true, kLabel);
    lcdWindow(canvas, 23, 219, 56, 230);
    label(canvas, 39.5f, 242, "TEMPO", 40);
    lcdWindow(canvas, 71, 219, 96, 230);
    label(canvas, 83.5f, 242, "SEMI", 36);
    lcdWindow(canvas, 115, 219, 140, 230);
    label(canvas, 127.5f, 242, "CENTS", 36);
    label(canvas, 169, 242, "FORMANT", 34);
    label(canvas, 212.5f, 242, "PROCESS", 34);

    // Playback: loop / one shot (one choice), reverse, lock, quantize.
    section(canvas, 12, 250, 236, 301, "PLAYBACK");
    label(canvas, 40, 269, "LOOP", 36);
    label(canvas, 83, 269, "ONE SHOT", 40);
    canvas.fill(roundRect(27, 293, 96, 294, 0), kAccentDim);
    canvas.fill(roundRect(27, 291, 28, 294, 0), kAccentDim);
    canvas.fill(roundRect(95, 291, 96, 294, 0), kAccentDim);
    label(canvas, 126, 269, "REVERSE", 38);
    label(canvas, 169, 269, "LOCK", 36);
    label(canvas, 212.5f, 269, "QUANTIZE", 38);
    lcdWindow(canvas, 196, 274, 229, 291);

    // Category display under the category menu.
    section(canvas, 12, 306, 236, 352, "CATEGORY");
    lcdWindow(canvas, 23, 326, 227, 342);

    // Lower panel: program switches, output menu, keyboard bed, the two browser lists.
    canvas.text(14, 389, "PROGRAM", 9, true, kAccent, 0.86f);
    label(canvas, 65, 375, "NEW", 24, 8);
    label(canvas, 91, 375, "LOAD", 24, 8);
    label(canvas, 117, 375, "SAVE", 24, 8);
    label(canvas, 143, 375, "FOLLOW", 25, 8);
    label(canvas, 173, 376, "OUTPUT", 28, 8);
    lcdWindow(canvas, 163, 380, 183, 389);
    recess(canvas, 194, 368, 482, 412, 3, rgb(12, 12, 14));
    canvas.fill(roundRect(196, 369, 480, 372, 0), rgb(120, 24, 26));
    canvas.text(70, 423, "LIBRARY", 9, true, kAccent);
    canvas.text(183, 423, "SAMPLES", 9, true, kAccent);
    canvas.fill(roundRect(230, 419, 481, 420, 0), kAccentDim);
    canvas.fill(roundRect(118, 419, 171, 420, 0), kAccentDim);
    recess(canvas, 50, 428, 174, 544, 3, kScreen);
    listRules(canvas, 53, 431, 157, 541, 6, 1);
    recess(canvas, 177, 428, 484, 544, 3, kScreen);
    listRules(canvas, 180, 431, 481, 541, 8, 3);
    grille(canvas, 16, 426, 40, 540);
    grille(canvas, 496, 426, 520, 540);
    return picture;
}

Pixmap drawExpandBar(DrawScale scale) {
    Pixmap picture = scaledPicture(scale, 535, 64);
    for (int pressed = 0; pressed < 2; ++pressed) {
        const int y0 = pressed * 32;
        Pixmap bar = scaledPicture(scale, 535, 32);
        Canvas canvas(bar, scale);
        canvas.fill(roundRect(0, 0, 535, 32, 0), vertical(rgb(66, 67, 74), rgb(40, 41, 46), 0, 32));
        canvas.fill(roundRect(0, 0, 535, 1, 0), rgb(104, 106, 114));
        canvas.fill(roundRect(0, 31, 535, 32, 0), rgb(10, 10, 12));
        for (float x = 40; x < 200; x += 4) {
            canvas.fill(roundRect(x, 12, x + 1.5f, 20, 0.5f), rgb(20, 20, 24), 0.8f);
        }
        for (float x = 336; x < 496; x += 4) {
            canvas.fill(roundRect(x, 12, x + 1.5f, 20, 0.5f), rgb(20, 20, 24), 0.8f);
        }
        screw(canvas, 8, 16);
        screw(canvas, 527, 16);
        recess(canvas, 207, 6, 328, 26, 4, pressed ? rgb(60, 44, 24) : rgb(26, 27, 30));
        const Rgb ink = pressed ? kAccent : kLabel;
        canvas.centredText(267.5f, 20, "BROWSER", 10, true, ink);
        for (float cx : {220.0f, 315.0f}) {
            canvas.fill(polygon({{cx - 4, 11}, {cx + 4, 11}, {cx, 15}}), ink);
            canvas.fill(polygon({{cx - 4, 21}, {cx + 4, 21}, {cx, 17}}), ink);
        }
        const int top = scale.toDevice(y0);
        for (int y = 0; y < bar.height() && top + y < picture.height(); ++y) {
            std::copy(bar.row(y), bar.row(y) + bar.width(), picture.row(top + y));
        }
    }
    return picture;
}

Pixmap drawArtwork(int id, DrawScale scale) {
    switch (id) {
    case 128:
        return drawMarkerFilm(true, scale);
    case 129:
        return drawMarkerFilm(false, scale);
    case 130:
        return drawWhiteKeys(scale);
    case 131:
        return drawBlackKeys(scale);
    case 132:
        return drawBackground(scale);
    case 133:
        return drawSwitch(scale);
    case 134:
        return drawGrid(32, scale);
    case 135:
        return drawGrid(16, scale);
    case 136:
        return drawGrid(8, scale);
    case 137:
        return drawGrid(4, scale);
    case 138:
        return drawGrid(2, scale);
    case 139:
        return drawGrid(1, scale);
    case 140:
        return drawProcessSwitch(scale);
    case 141:
        return drawFaderHandle(scale);
    case 142:
        return drawDragIcon(scale);
    case 143:
        return drawBackSwitch(scale);
    case 144:
        return drawRowIcon(scale);
    case 145:
        return drawProgramSwitch(scale);
    case 146:
        return drawExpandBar(scale);
    case 147:
        return drawActivityLight(scale);
    case 148:
        return drawAbout(scale);
    default:
        return {};
    }
}

} // namespace kuvaro::art
