// SPDX-License-Identifier: GPL-2.0-or-later
// Text from the embedded fonts: the three editor sizes render with the heights their ids promise, bold is
// heavier, and alignment places the text.
#include "toolkit/CDrawContext.h"
#include "toolkit/draw/FontRaster.h"

#include <gtest/gtest.h>

using kuvaro::Pixmap;

namespace {

struct Ink {
    int top = 1 << 20;
    int bottom = -1;
    int left = 1 << 20;
    int right = -1;
    int total = 0;
};

// Rows and columns where the text covers at least half a pixel (white text on black).
Ink inkOf(const Pixmap& p) {
    Ink ink;
    for (int y = 0; y < p.height(); ++y) {
        for (int x = 0; x < p.width(); ++x) {
            const int v = p.at(x, y) & 0xFF;
            ink.total += v;
            if (v >= 128) {
                ink.top = std::min(ink.top, y);
                ink.bottom = std::max(ink.bottom, y);
                ink.left = std::min(ink.left, x);
                ink.right = std::max(ink.right, x);
            }
        }
    }
    return ink;
}

Ink render(const char* text, int fontId, int style = kNormalFace, int align = kLeftText,
           CRect rect = {0, 0, 80, 30}) {
    Pixmap p(80, 30, 0xFF000000u);
    CDrawContext context(nullptr, &p);
    context.setFont(fontId, 0, style);
    context.setFontColor(kWhiteCColor);
    context.drawString(text, rect, false, align);
    return inkOf(p);
}

} // namespace

TEST(Text, TheEditorFontIdsHaveTheirSizes) {
    EXPECT_EQ(standardFontSize(kNormalFontBig), 14);
    EXPECT_EQ(standardFontSize(kNormalFont), 12);
    EXPECT_EQ(standardFontSize(kNormalFontVerySmall), 9);
    // The size is the cell height: ascent plus descent.
    for (int size : {9, 12, 14}) {
        const kuvaro::TextMetrics m = kuvaro::fontMetrics(kuvaro::FontWeight::regular, size);
        EXPECT_NEAR(m.ascent + m.descent, size, 1) << size;
    }
}

TEST(Text, CapitalsOfTheThreeSizesRenderWithTheExpectedHeight) {
    // Liberation Sans capitals are 1409/2288 of the cell: 8.6, 7.4 and 5.5 pixels.
    const struct {
        int font;
        int expected;
    } cases[] = {{kNormalFontBig, 9}, {kNormalFont, 7}, {kNormalFontVerySmall, 6}};
    int previous = 1 << 20;
    for (const auto& c : cases) {
        const Ink ink = render("HHH", c.font);
        ASSERT_GE(ink.bottom, 0) << c.font;
        const int height = ink.bottom - ink.top + 1;
        EXPECT_NEAR(height, c.expected, 1) << "font " << c.font;
        EXPECT_LT(height, previous);
        previous = height;
    }
    // A descender reaches below the baseline of the capitals.
    EXPECT_GT(render("Hg", kNormalFont).bottom, render("HH", kNormalFont).bottom);
}

TEST(Text, BoldIsHeavierAndAlignmentMovesTheText) {
    const Ink regular = render("Demo-Version", kNormalFont);
    const Ink bold = render("Demo-Version", kNormalFont, kBoldFace);
    EXPECT_GT(bold.total, regular.total * 11 / 10);
    const Ink left = render("ab", kNormalFont, kNormalFace, kLeftText);
    const Ink centre = render("ab", kNormalFont, kNormalFace, kCenterText);
    const Ink right = render("ab", kNormalFont, kNormalFace, kRightText);
    EXPECT_LE(left.left, 1);
    EXPECT_NEAR((centre.left + centre.right) / 2, 40, 2);
    EXPECT_GE(right.right, 77);
    // Vertically centred in the rectangle.
    EXPECT_NEAR((centre.top + centre.bottom) / 2, 15, 2);
    EXPECT_EQ(kuvaro::textWidth(kuvaro::FontWeight::regular, 12, ""), 0);
    EXPECT_GT(kuvaro::textWidth(kuvaro::FontWeight::regular, 14, "Tempo"),
              kuvaro::textWidth(kuvaro::FontWeight::regular, 9, "Tempo"));
}

TEST(Text, AStringTooWideForItsRoomIsCutAfterAWholeCharacterWithAnEllipsis) {
    Pixmap p(10, 10);
    CDrawContext context(nullptr, &p);
    context.setFont(kNormalFont);
    const char* name = "Funk Kit Breakbeat 96bpm";
    const int whole = context.getStringWidth(name);
    const int dots = context.getStringWidth("...");
    const struct {
        int width;
        const char* expected; // null: cut, checked by the rule
    } cases[] = {
        {whole + 10, name},
        {whole, name},
        {dots, "..."},
        {dots - 1, ""},
        {0, ""},
        {-5, ""},
        {whole - 1, nullptr},
        {whole / 2, nullptr},
        {dots + context.getStringWidth("F"), "F..."},
    };
    for (const auto& c : cases) {
        const std::string fitted = context.fitString(name, c.width);
        SCOPED_TRACE(c.width);
        EXPECT_LE(context.getStringWidth(fitted.c_str()), std::max(c.width, 0));
        if (c.expected) {
            EXPECT_EQ(fitted, c.expected);
            continue;
        }
        // The longest prefix that fits with the dots.
        ASSERT_GE(fitted.size(), 4u);
        ASSERT_EQ(fitted.substr(fitted.size() - 3), "...");
        const std::string kept = fitted.substr(0, fitted.size() - 3);
        EXPECT_EQ(std::string(name).rfind(kept, 0), 0u);
        const std::string longer = std::string(name).substr(0, kept.size() + 1) + "...";
        EXPECT_GT(context.getStringWidth(longer.c_str()), c.width);
    }
    EXPECT_EQ(context.fitString(nullptr, 50), "");
}
