// SPDX-License-Identifier: GPL-2.0-or-later
// The about artwork. The about areas print "Demo-Version" at (17, 36) and "Version 1.0" at (330, 300)
// over it, so those corners stay quiet.
#include "tools/artwork/Artwork.h"
#include "tools/artwork/Theme.h"

#include <cmath>
#include <numbers>

namespace kuvaro::art {

// Paints the about picture from back to front: a gradient panel with edge lines, a disc carrying a
// waveform ring, then the title, a bulleted list and the closing hint. Each fill blends with the
// pixels already there, so the order of calls decides what stays visible. The waveform is one
// closed polygon built from separate outer and inner point lists.
Pixmap drawAbout(DrawScale scale) {
    Pixmap picture = scaledPicture(scale, 397, 322);
    Canvas canvas(picture, scale);
    canvas.fill(roundRect(0, 0, 397, 322, 0), vertical(rgb(40, 41, 46), rgb(20, 21, 24), 0, 322));
    canvas.fill(roundRect(0, 0, 397, 2, 0), kAccent);
    canvas.fill(roundRect(0, 320, 397, 322, 0), kAccentDim);
    canvas.fill(roundRect(0, 0, 1, 322, 0), rgb(90, 92, 100));
    canvas.fill(roundRect(396, 0, 397, 322, 0), rgb(8, 8, 10));

    // A waveform ring like the display's, on the right.
    const float cx = 300;
    const float cy = 150;
    canvas.fill(circle(cx, cy, 80), rgb(60, 22, 20));
    constexpr int segments = 256;
    std::vector<std::pair<float, float>> outer;
    std::vector<std::pair<float, float>> inner;
    for (int i = 0; i <= segments; ++i) {
        const float a = 2.0f * std::numbers::pi_v<float> * static_cast<float>(i) / segments;
        // Four beats round the turn, each a sharp attack that decays, with a little grain on top.
        const float beat = std::fmod(a / (2.0f * std::numbers::pi_v<float>)*4.0f, 1.0f);
        const float grain = 0.75f + 0.25f * std::fabs(std::sin(static_cast<float>(i) * 2.3f) *
                                                      std::cos(static_cast<float>(i) * 0.7f));
        // The level is near 1 as a beat starts and falls to about 0.17 at its end, before grain
        // scales it by 0.75 to 1. The radii 44 ± 28 * level thus stay between 16 and 72, inside
        // the disc of 80.
        const float level = (0.15f + 0.85f * std::exp(-beat * 4.0f)) * grain;
        outer.emplace_back(cx + std::sin(a) * (44 + 28 * level), cy - std::cos(a) * (44 + 28 * level));
        inner.emplace_back(cx + std::sin(a) * (44 - 28 * level), cy - std::cos(a) * (44 - 28 * level));
    }
    std::vector<std::pair<float, float>> band = outer;
    // The inner edge is appended backwards so the outline returns the way it came; polygon's
    // even-odd test leaves the hub empty.
    band.insert(band.end(), inner.rbegin(), inner.rend());
    canvas.fill(polygon(band), rgb(255, 220, 90));
    canvas.fill(ring(cx, cy, 80, 84), rgb(24, 22, 21));
    canvas.fill(ring(cx, cy, 84, 85.5f), rgb(90, 92, 100));

    canvas.text(26, 118, "KUVARO", 44, true, rgb(240, 240, 244));
    canvas.text(28, 140, "SAMPLE  &  LOOP  INSTRUMENT", 11, true, kAccent);
    const char* lines[] = {
        "48 sample slots on MIDI notes 36 to 83",    "Offline time-stretch, pitch and formants",
        "Loop markers, envelopes, resonant filters", "Four stereo outputs",
        "Library browser with drag and drop",
    };
    // Five lines, 18 apart, take baselines 180 to 252, clear of the hint at 300.
    float y = 180;
    for (const char* line : lines) {
        canvas.fill(circle(31, y - 3.5f, 1.8f), kAccent);
        canvas.text(38, y, line, 11, false, kLabel);
        y += 18;
    }
    canvas.text(26, 300, "Click to close", 10, false, kLabelDim);
    return picture;
}

} // namespace kuvaro::art
