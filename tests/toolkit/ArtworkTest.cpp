// SPDX-License-Identifier: GPL-2.0-or-later
// The bitmap resources as CBitmap loads them: every id at its size, transparent where it must be, frames
// that differ, markers that turn with their angle, grids with their number of divisions, key shapes with
// their notches, display windows under the fields.
#include "resources/BitmapIds.h"
#include "toolkit/CBitmap.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

using namespace kuvaro;

namespace {

// Each test loads bitmaps by id through CBitmap, takes the decoded Pixmap and probes chosen pixels
// or counts them, so the artwork is checked by sampling and not against stored reference images.
// The helpers answer the recurring questions: is a pixel the key colour, how bright is it, how far
// do two frames differ. The tests share no state and can run in any order. The coordinates in them
// depend on the frame sizes and film layouts, so artwork laid out differently needs new
// coordinates here.
constexpr std::uint32_t kKey = 0xFFFF00FFu;

// Integer brightness from 0 to 255 with red, green and blue weighted 3:6:1; alpha is ignored. Pure
// green gives 255 * 6 / 10 = 153.
int luma(std::uint32_t p) {
    return (((p >> 16) & 0xFF) * 3 + ((p >> 8) & 0xFF) * 6 + (p & 0xFF)) / 10;
}

// The whole 32-bit value is compared, so magenta with an alpha other than 0xFF counts as opaque.
bool opaque(const Pixmap& p, int x, int y) {
    return p.at(x, y) != kKey;
}

// Pixels that differ between two frames of a film stacked vertically.
int frameDifference(const Pixmap& p, int frameHeight, int a, int b) {
    int n = 0;
    for (int y = 0; y < frameHeight; ++y) {
        for (int x = 0; x < p.width(); ++x) {
            // Frame a starts at row a * frameHeight, so both reads hit the same spot within their
            // frames. Each mismatch adds 1.
            n += p.at(x, a * frameHeight + y) != p.at(x, b * frameHeight + y);
        }
    }
    return n;
}

int countKey(const Pixmap& p) {
    int n = 0;
    for (int y = 0; y < p.height(); ++y) {
        for (int x = 0; x < p.width(); ++x) {
            n += p.at(x, y) == kKey;
        }
    }
    return n;
}

} // namespace

TEST(Artwork, EveryBitmapLoadsAtItsSize) {
    for (const BitmapLayout& layout : kBitmapLayouts) {
        CBitmap bitmap(layout.id);
        EXPECT_TRUE(bitmap.isLoaded()) << layout.id;
        EXPECT_EQ(bitmap.getWidth(), layout.width) << layout.id;
        EXPECT_EQ(bitmap.getHeight(), layout.height) << layout.id;
    }
    // The ids listed in the next test run from 128 to 148; these two lie just outside and must
    // give an unloaded bitmap of width 0.
    EXPECT_FALSE(CBitmap(127).isLoaded());
    EXPECT_FALSE(CBitmap(149).isLoaded());
    EXPECT_EQ(CBitmap(149).getWidth(), 0);
}

TEST(Artwork, TransparentWhereDrawnTransparentOpaqueElsewhere) {
    const int transparent[] = {128, 129, 130, 131, 133, 140, 141, 142, 143, 144, 145};
    for (int id : transparent) {
        CBitmap bitmap(id);
        // Both bounds matter: no key pixel means the transparency was lost, and nothing but key
        // pixels means that no picture is there.
        const int keyed = countKey(bitmap.getPixmap());
        EXPECT_GT(keyed, 0) << id;
        EXPECT_LT(keyed, bitmap.getWidth() * bitmap.getHeight()) << id;
    }
    // Together with the list above, this names each id from 128 to 148 exactly once.
    for (int id : {132, 134, 135, 136, 137, 138, 139, 146, 147, 148}) {
        EXPECT_EQ(countKey(CBitmap(id).getPixmap()), 0) << id;
    }
}

TEST(Artwork, TwoStateFilmsShowDifferentFrames) {
    const struct {
        int id;
        int frameHeight;
    } films[] = {{133, 16}, {140, 15}, {141, 10}, {142, 15}, {143, 13},
                 {144, 9},  {145, 13}, {146, 32}, {147, 24}};
    for (const auto& film : films) {
        CBitmap bitmap(film.id);
        const int area = bitmap.getWidth() * film.frameHeight;
        // More than a twentieth of the frame must change, so a few stray pixels do not pass as a
        // second state. A frame of 28 by 16 has 448 pixels and needs at least 23 differences.
        EXPECT_GT(frameDifference(bitmap.getPixmap(), film.frameHeight, 0, 1), area / 20) << film.id;
    }
    // On is brighter than off where the light is.
    const CBitmap lightBitmap(kBitmapActivityLight);
    const Pixmap& light = lightBitmap.getPixmap();
    EXPECT_GT(luma(light.at(12, 24 + 12)), luma(light.at(12, 12)) + 60);
    const CBitmap toggleBitmap(kBitmapSwitch);
    const Pixmap& toggle = toggleBitmap.getPixmap();
    EXPECT_GT(luma(toggle.at(14, 16 + 8)), luma(toggle.at(14, 8)) + 60);
}

TEST(Artwork, MarkerFramesTurnWithTheirAngle) {
    for (int id : {kBitmapStartMarker, kBitmapEndMarker}) {
        const CBitmap filmBitmap(id);
        const Pixmap& film = filmBitmap.getPixmap();
        const bool start = id == kBitmapStartMarker;
        for (int frame : {0, 15, 30, 45, 60, 90, 119}) {
            // Frames are 52 by 52 cells, ten to a row, and 26 leads to the cell's centre. Frame 45
            // is in column 5, row 4, so its centre is (286, 234).
            const int cx = (frame % 10) * 52 + 26;
            const int cy = (frame / 10) * 52 + 26;
            // 120 frames make a full turn, 3 degrees each, starting at the top. With y growing
            // downwards, frame 0 has its inward direction at (0, 1); frame 30, at 3 o'clock, has
            // it at (-1, 0).
            const double a = 2 * std::numbers::pi * frame / 120.0;
            const double inX = -std::sin(a); // towards the display's centre
            const double inY = std::cos(a);
            const double cwX = std::cos(a); // clockwise along the rim
            const double cwY = std::sin(a);
            // Probes in the marker's own axes, so the same offsets hold for every angle: along is
            // positive towards the centre, across is positive clockwise. For frame 30, at(-5, 12)
            // reads (cx + 5, cy + 12).
            const auto at = [&](double along, double across) {
                return opaque(film, cx + static_cast<int>(std::lround(inX * along + cwX * across)),
                              cy + static_cast<int>(std::lround(inY * along + cwY * across)));
            };
            EXPECT_TRUE(at(10, 0)) << id << " frame " << frame << ": needle towards the centre";
            EXPECT_TRUE(at(-9, 0)) << id << " frame " << frame << ": needle outwards";
            EXPECT_FALSE(at(0, -24)) << id << " frame " << frame;
            // The start's flag runs clockwise outside the rim, the end's anticlockwise inside.
            EXPECT_EQ(at(-5, 12), start) << id << " frame " << frame;
            EXPECT_EQ(at(4, -12), !start) << id << " frame " << frame;
        }
    }
}

TEST(Artwork, GridBackgroundsHaveTheirDivisions) {
    const struct {
        int id;
        int divisions;
    } grids[] = {{139, 1}, {138, 2}, {137, 4}, {136, 8}, {135, 16}, {134, 32}};
    for (const auto& grid : grids) {
        const CBitmap pBitmap(grid.id);
        const Pixmap& p = pBitmap.getPixmap();
        // Walk a circle of radius 100 and count the bright division lines crossed.
        int lines = 0;
        bool inLine = false;
        bool firstInLine = false;
        // The circle is about 628 pixels round, so some 11 samples fall on each pixel and even a
        // thin line cannot be stepped over.
        constexpr int steps = 7200;
        for (int i = 0; i < steps; ++i) {
            const double a = 2 * std::numbers::pi * i / steps;
            const int x = 140 + static_cast<int>(std::lround(100 * std::sin(a)));
            const int y = 140 - static_cast<int>(std::lround(100 * std::cos(a)));
            const bool bright = luma(p.at(x, y)) > 95;
            // Only the change from dark to bright counts, so a line covering many samples is
            // counted once.
            if (bright && !inLine) {
                ++lines;
            }
            if (i == 0) {
                firstInLine = bright;
            }
            inLine = bright;
        }
        // With one division the walk starts on the line at the top, leaves it and meets it again
        // at the end: two counts, less one, gives 1.
        if (firstInLine && inLine) {
            --lines; // the line at the top was counted at both ends of the walk
        }
        EXPECT_EQ(lines, grid.divisions) << grid.id;
    }
}

TEST(Artwork, WhiteKeyShapesHaveTheirNotchesInEveryBand) {
    const CBitmap keysBitmap(kBitmapWhiteKeys);
    const Pixmap& keys = keysBitmap.getPixmap();
    // The flags tell which upper side is cut away. For column 20 both are set, so x = 23 and 35
    // must be transparent at row 8 of a band, x = 29 opaque, and all three opaque or untested
    // further down.
    const struct {
        int column;
        bool left;
        bool right;
    } shapes[] = {{0, false, true}, {20, true, true}, {40, true, false}, {60, false, true}};
    for (int band = 0; band < 6; ++band) {
        const int y = band * 36;
        for (const auto& s : shapes) {
            EXPECT_EQ(opaque(keys, s.column + 3, y + 8), !s.left) << s.column << " band " << band;
            EXPECT_EQ(opaque(keys, s.column + 15, y + 8), !s.right) << s.column << " band " << band;
            EXPECT_TRUE(opaque(keys, s.column + 9, y + 8));
            EXPECT_TRUE(opaque(keys, s.column + 3, y + 30));
            EXPECT_TRUE(opaque(keys, s.column + 15, y + 30));
        }
    }
    // Empty, filled and marked look different, and so do released and pressed.
    EXPECT_GT(frameDifference(keys, 72, 0, 1), 500);
    EXPECT_GT(frameDifference(keys, 72, 1, 2), 500);
    // A height of 72 spans two bands, so frames 0 to 2 above are band pairs. At 36, frames 2 and 3
    // are the two bands of the middle pair.
    EXPECT_GT(frameDifference(keys, 36, 2, 3), 200);
    const CBitmap blackBitmap(kBitmapBlackKeys);
    const Pixmap& black = blackBitmap.getPixmap();
    EXPECT_GT(frameDifference(black, 40, 0, 1), 50);
    EXPECT_GT(frameDifference(black, 40, 1, 2), 50);
    EXPECT_GT(frameDifference(black, 20, 2, 3), 20);
}

TEST(Artwork, BackgroundHasDisplayWindowsUnderTheFieldsAndMenus) {
    const CBitmap pBitmap(kBitmapBackground);
    const Pixmap& p = pBitmap.getPixmap();
    const CRect fields[] = {{23, 219, 56, 230},   {71, 219, 96, 230},  {115, 219, 140, 230},
                            {196, 274, 229, 291}, {127, 85, 161, 102}, {127, 121, 161, 138},
                            {163, 380, 183, 389}, {23, 326, 227, 342}};
    for (const CRect& r : fields) {
        // The bottom edge is exclusive, so this reads the second-last row at mid-width: (39, 228)
        // for the first field.
        EXPECT_GT(luma(p.at((r.left + r.right) / 2, r.bottom - 2)), 150) << r.left << "," << r.top;
    }
    // The panel itself and the list screens are dark.
    EXPECT_LT(luma(p.at(4, 200)), 80);
    EXPECT_LT(luma(p.at(100, 500)), 40);
    EXPECT_LT(luma(p.at(300, 500)), 40);
}
