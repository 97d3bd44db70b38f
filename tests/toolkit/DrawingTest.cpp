// SPDX-License-Identifier: GPL-2.0-or-later
// Software drawing: polygons (concave ones too), blits with a transparent colour and with alpha, clipping,
// offscreen copies, the stored pixel runs and PNG export.
#include "toolkit/CBitmap.h"
#include "toolkit/CDrawContext.h"
#include "toolkit/draw/PixelRuns.h"
#include "toolkit/draw/PngWriter.h"
#include "toolkit/draw/Raster.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>

using kuvaro::Pixmap;

namespace {

constexpr std::uint32_t kBlack = 0xFF000000u;
constexpr std::uint32_t kRed = 0xFFFF0000u;

int countColour(const Pixmap& p, std::uint32_t colour) {
    int n = 0;
    for (int y = 0; y < p.height(); ++y) {
        for (int x = 0; x < p.width(); ++x) {
            n += p.at(x, y) == colour;
        }
    }
    return n;
}

} // namespace

TEST(Polygon, FillsAConcaveShapeAndLeavesItsNotchEmpty) {
    // A "U": 0..30 wide, 0..30 high, with a notch 10..20 × 0..20 cut from the top.
    Pixmap p(40, 40, kBlack);
    CDrawContext context(nullptr, &p);
    context.setFillColor({255, 0, 0, 0});
    const CPoint u[] = {{0, 0}, {10, 0}, {10, 20}, {20, 20}, {20, 0}, {30, 0}, {30, 30}, {0, 30}};
    context.fillPolygon(u, 8);
    EXPECT_EQ(p.at(5, 5), kRed);     // left arm
    EXPECT_EQ(p.at(25, 5), kRed);    // right arm
    EXPECT_EQ(p.at(15, 10), kBlack); // inside the notch
    EXPECT_EQ(p.at(15, 25), kRed);   // the base under the notch
    EXPECT_EQ(p.at(35, 5), kBlack);
    // Pixel centres decide: exactly 30 × 30 minus the 10 × 20 notch.
    EXPECT_EQ(countColour(p, kRed), 30 * 30 - 10 * 20);
}

TEST(Polygon, SectorOfADiscFromTheCentreThroughTheRim) {
    // The loop display's darkened sector: centre, a run of rim points, back to the centre.
    Pixmap p(101, 101, kBlack);
    CDrawContext context(nullptr, &p);
    context.setFillColor({255, 0, 0, 0});
    std::vector<CPoint> sector{{50, 50}};
    for (int i = 0; i <= 30; ++i) {
        const double a =
            3.14159265 * 0.5 + i * (3.14159265 * 1.25 / 30); // from 3 o'clock on, clockwise past 9
        sector.push_back({50 + static_cast<int>(45 * std::sin(a)), 50 - static_cast<int>(45 * std::cos(a))});
    }
    context.fillPolygon(sector.data(), static_cast<int>(sector.size()));
    EXPECT_EQ(p.at(70, 60), kRed);   // lower right quarter, inside
    EXPECT_EQ(p.at(30, 60), kRed);   // lower left quarter, inside
    EXPECT_EQ(p.at(70, 30), kBlack); // upper right quarter: not part of the sector
    EXPECT_EQ(p.at(50, 98), kBlack); // outside the rim
}

TEST(Polygon, DegenerateInputDrawsNothing) {
    Pixmap p(10, 10, kBlack);
    CDrawContext context(nullptr, &p);
    const CPoint two[] = {{0, 0}, {9, 9}};
    context.fillPolygon(two, 2);
    context.fillPolygon(nullptr, 5);
    const CPoint flat[] = {{0, 5}, {5, 5}, {9, 5}};
    context.fillPolygon(flat, 3);
    EXPECT_EQ(countColour(p, kBlack), 100);
}

TEST(Clipping, DrawingStaysInsideTheClipRectangle) {
    Pixmap p(20, 20, kBlack);
    CDrawContext context(nullptr, &p);
    context.setClipRect({5, 5, 10, 10});
    context.setFillColor({255, 0, 0, 0});
    context.fillRect({-100, -100, 100, 100});
    context.setFrameColor({255, 0, 0, 0});
    context.drawLine({0, 0}, {19, 19});
    context.setFontColor({255, 0, 0, 0});
    context.drawString("WWWWWW", {0, 0, 20, 20});
    EXPECT_EQ(countColour(p, kRed), 25);
    EXPECT_EQ(p.at(4, 4), kBlack);
    EXPECT_EQ(p.at(10, 10), kBlack);
}

TEST(Blit, TransparentColourIsLeftOutAndAlphaBlendsByRoundedRatio) {
    CBitmap bitmap(2, 2);
    Pixmap& src = bitmap.getPixmap();
    src.row(0)[0] = 0xFFFF00FFu; // magenta: transparent
    src.row(0)[1] = 0xFF00FF00u;
    src.row(1)[0] = 0xFFC86432u; // (200, 100, 50)
    src.row(1)[1] = 0xFFFF00FFu;
    bitmap.setTransparentColor(kMagentaCColor);

    Pixmap dest(4, 4, 0xFF646464u); // (100, 100, 100)
    CDrawContext context(nullptr, &dest);
    bitmap.drawTransparent(&context, {1, 1, 3, 3});
    EXPECT_EQ(dest.at(1, 1), 0xFF646464u);
    EXPECT_EQ(dest.at(2, 1), 0xFF00FF00u);
    EXPECT_EQ(dest.at(1, 2), 0xFFC86432u);
    EXPECT_EQ(dest.at(2, 2), 0xFF646464u);

    Pixmap blended(4, 4, 0xFF646464u);
    CDrawContext blend(nullptr, &blended);
    bitmap.drawAlphaBlend(&blend, {1, 1, 3, 3}, {0, 0}, 128);
    // (200·128 + 100·127 + 127) / 255 = 150, (100·128 + 100·127 + 127) / 255 = 100, (50·128 + 100·127 + 127)
    // / 255 = 75
    EXPECT_EQ(blended.at(1, 2), 0xFF96644Bu);
    EXPECT_EQ(blended.at(1, 1), 0xFF646464u); // transparent pixels stay out of the blend too
    EXPECT_EQ(kuvaro::blendPixel(0xFF000000u, 0xFFFFFFFFu, 0), 0xFF000000u);
    EXPECT_EQ(kuvaro::blendPixel(0xFF000000u, 0xFFFFFFFFu, 255), 0xFFFFFFFFu);

    // A plain draw copies everything, magenta included; an offset picks a part of the bitmap.
    Pixmap copy(4, 4, kBlack);
    CDrawContext plain(nullptr, &copy);
    bitmap.draw(&plain, {0, 0, 1, 1}, {1, 0});
    EXPECT_EQ(copy.at(0, 0), 0xFF00FF00u);
    bitmap.draw(&plain, {3, 3, 10, 10});
    EXPECT_EQ(copy.at(3, 3), 0xFFFF00FFu);
}

TEST(Offscreen, CopiesToAndFromAnotherContext) {
    Pixmap screen(30, 30, kBlack);
    CDrawContext context(nullptr, &screen);
    COffscreenContext offscreen(nullptr, 10, 10, {0, 0, 255, 0});
    offscreen.setFillColor({255, 0, 0, 0});
    offscreen.fillRect({0, 0, 5, 5});
    offscreen.copyFrom(&context, {20, 20, 30, 30});
    EXPECT_EQ(screen.at(20, 20), kRed);
    EXPECT_EQ(screen.at(26, 26), 0xFF0000FFu);
    EXPECT_EQ(screen.at(19, 19), kBlack);
    // Back: the screen's corner into the offscreen.
    COffscreenContext grab(nullptr, 10, 10);
    grab.copyTo(&context, {18, 18, 28, 28});
    EXPECT_EQ(grab.getSurface().at(1, 1), kBlack);
    EXPECT_EQ(grab.getSurface().at(2, 2), kRed);
}

TEST(PixelRuns, RoundTripAndDamagedDataIsRefused) {
    Pixmap p(300, 3, 0xFF102030u);
    p.row(1)[7] = 0xFFFF00FFu;
    p.row(2)[299] = 0xFF000001u;
    const std::vector<unsigned char> runs = kuvaro::encodePixelRuns(p);
    Pixmap back;
    ASSERT_TRUE(kuvaro::decodePixelRuns(runs.data(), runs.size(), 300, 3, back));
    EXPECT_EQ(std::memcmp(back.data(), p.data(), 300 * 3 * 4), 0);
    // Too few pixels, too many pixels, a torn run.
    EXPECT_FALSE(kuvaro::decodePixelRuns(runs.data(), runs.size() - 4, 300, 3, back));
    EXPECT_EQ(back.width(), 0);
    EXPECT_FALSE(kuvaro::decodePixelRuns(runs.data(), runs.size(), 300, 2, back));
    EXPECT_FALSE(kuvaro::decodePixelRuns(runs.data(), runs.size() - 1, 300, 3, back));
}

namespace {

std::uint32_t big32(const unsigned char* p) {
    return (std::uint32_t(p[0]) << 24) | (std::uint32_t(p[1]) << 16) | (std::uint32_t(p[2]) << 8) | p[3];
}

} // namespace

TEST(Png, StoredBlocksHoldTheRowsWithTheirFilterByte) {
    Pixmap p(70000 / 3, 2, 0xFF000000u); // rows long enough to need several stored blocks
    p.row(0)[0] = 0xFF112233u;
    p.row(1)[p.width() - 1] = 0xFFAABBCCu;
    const std::vector<unsigned char> png = kuvaro::encodePng(p);
    ASSERT_GT(png.size(), 33u);
    EXPECT_EQ(std::memcmp(png.data(), "\x89PNG\r\n\x1a\n", 8), 0);
    EXPECT_EQ(std::memcmp(png.data() + 12, "IHDR", 4), 0);
    EXPECT_EQ(big32(png.data() + 16), static_cast<std::uint32_t>(p.width()));
    EXPECT_EQ(big32(png.data() + 20), 2u);
    // Inflate the stored blocks of the IDAT chunk.
    const unsigned char* idat = png.data() + 33;
    ASSERT_EQ(std::memcmp(idat + 4, "IDAT", 4), 0);
    const std::uint32_t length = big32(idat);
    const unsigned char* z = idat + 8;
    std::vector<unsigned char> raw;
    std::size_t at = 2;
    bool last = false;
    while (!last && at < length) {
        last = z[at] & 1;
        const unsigned n = z[at + 1] | (z[at + 2] << 8);
        const unsigned complement = z[at + 3] | (z[at + 4] << 8);
        ASSERT_EQ(n ^ 0xFFFFu, complement);
        raw.insert(raw.end(), z + at + 5, z + at + 5 + n);
        at += 5 + n;
    }
    const std::size_t rowBytes = 1 + 3 * static_cast<std::size_t>(p.width());
    ASSERT_EQ(raw.size(), 2 * rowBytes);
    EXPECT_EQ(raw[0], 0);
    EXPECT_EQ(raw[1], 0x11);
    EXPECT_EQ(raw[3], 0x33);
    EXPECT_EQ(raw[rowBytes], 0);
    EXPECT_EQ(raw[2 * rowBytes - 3], 0xAA);
    EXPECT_EQ(raw[2 * rowBytes - 1], 0xCC);
}
