// SPDX-License-Identifier: GPL-2.0-or-later
// The about areas on the real artwork: a click shows the artwork with its two lines, the text in its
// colour at (x + 1, y + 1) from the artwork's top-left, a black shadow one pixel right and down or a black
// outline all round, nothing outside the artwork, and the next click hides it all. Bad lines (an index
// other than 0 or 1, text too long or missing) change nothing they should not.
#include "toolkit/ToolkitFixture.h"

#include "editor/EditorLayout.h"
#include "editor/controls/AboutSplash.h"
#include "toolkit/CBitmap.h"

#include <algorithm>
#include <string>

using namespace kuvaro;

namespace {

constexpr std::uint32_t kWhite = 0xFFFFFFFFu;
constexpr std::uint32_t kBlack = 0xFF000000u;

class About : public HeadlessFrame {
protected:
    About() : HeadlessFrame(layout::kWindowWidth, layout::kCollapsedHeight) {
        window->setTransparentColor(layout::kTransparentColour);
        artwork->setTransparentColor(layout::kTransparentColour);
        frame->setBackground(window);
        splash = new AboutSplash(layout::kViews[layout::kViewCount - 3].rect, &listener, layout::kTagAbout,
                                 artwork, layout::kAboutArtwork, layout::kAboutOrigin);
        for (int i = 0; i < 2; ++i) {
            const layout::AboutTextLine& line = layout::kAboutLines[i];
            splash->setTextLine(i, line.position.x, line.position.y, line.text, line.size, line.colour,
                                line.shadow, line.outline);
        }
        frame->addView(splash);
        run();
    }
    ~About() override {
        window->forget();
        artwork->forget();
    }
    // Line 0 drawn alone with the given marks; what the screen shows of the artwork afterwards.
    Pixmap lineZero(const char* text, bool shadow, bool outline, int size = layout::kAboutLines[0].size) {
        const layout::AboutTextLine& line = layout::kAboutLines[0];
        splash->setTextLine(0, line.position.x, line.position.y, text, size, line.colour, shadow, outline);
        frame->idle();
        return artworkOnScreen();
    }
    Pixmap artworkOnScreen() const {
        Pixmap shown(art.width(), art.height());
        for (int y = 0; y < art.height(); ++y) {
            for (int x = 0; x < art.width(); ++x) {
                shown.row(y)[x] = screenAt(art.left + x, art.top + y);
            }
        }
        return shown;
    }
    void show() {
        input.click({30, 30});
        run();
        ASSERT_TRUE(splash->isShown());
    }

    CBitmap* window = new CBitmap(kBitmapBackground);
    CBitmap* artwork = new CBitmap(kBitmapAbout);
    AboutSplash* splash;
    const CRect art = layout::kAboutArtwork;
};

// The pixels of the text region of line 0, (10..220, 30..70) of the artwork.
template <typename Check> void forLineZero(Check check) {
    for (int y = 30; y < 70; ++y) {
        for (int x = 10; x < 220; ++x) {
            check(x, y);
        }
    }
}

} // namespace

TEST_F(About, TheMainTextSitsOnePixelRightAndDownOfItsPlace) {
    show();
    const Pixmap plain = lineZero("", false, false);
    const Pixmap main = lineZero("Demo-Version", false, false);
    // The same text set by the kit straight onto the artwork at (17 + 1, 36 + 1).
    COffscreenContext reference(nullptr, art.width(), art.height());
    artwork->draw(&reference, CRect(0, 0, art.width(), art.height()));
    reference.setFont(kNormalFont, 10, kBoldFace);
    reference.setFontColor(kWhiteCColor);
    reference.drawStringAt("Demo-Version", {18, 37});
    int inked = 0;
    forLineZero([&](int x, int y) {
        EXPECT_EQ(main.at(x, y), reference.getSurface().at(x, y)) << x << "," << y;
        inked += main.at(x, y) != plain.at(x, y);
    });
    EXPECT_GT(inked, 100);
    // Line 1 is on the artwork too, and the empty line left the artwork as it is.
    EXPECT_EQ(plain.at(200, 150), artwork->getPixmap().at(200, 150));
    int lineOne = 0;
    for (int y = 295; y < 320; ++y) {
        for (int x = 325; x < 396; ++x) {
            lineOne += plain.at(x, y) != artwork->getPixmap().at(x, y);
        }
    }
    EXPECT_GT(lineOne, 100);
}

TEST_F(About, TheShadowFallsBelowRightAndTheOutlineAllRound) {
    // A large size, so that many pixels are fully covered and the marks show in pure black and white.
    show();
    const Pixmap plain = lineZero("", false, false);
    const Pixmap main = lineZero("Demo-Version", false, false, 24);
    const Pixmap shadowed = lineZero("Demo-Version", true, false, 24);
    const Pixmap outlined = lineZero("Demo-Version", false, true, 24);
    const Pixmap both = lineZero("Demo-Version", true, true, 24);
    auto touched = [&](int x, int y) { return main.at(x, y) != plain.at(x, y); };
    auto whiteAt = [&](int x, int y) { return main.at(x, y) == kWhite; };

    int shadowPixels = 0;
    int outlinePixels = 0;
    forLineZero([&](int x, int y) {
        // The text in its colour stays on top of its shadow or outline.
        if (whiteAt(x, y)) {
            EXPECT_EQ(shadowed.at(x, y), kWhite);
            EXPECT_EQ(outlined.at(x, y), kWhite);
        }
        if (touched(x, y)) {
            return;
        }
        // Beside the text: black exactly where the moved text covers fully.
        if (whiteAt(x - 1, y - 1)) {
            EXPECT_EQ(shadowed.at(x, y), kBlack) << x << "," << y;
            ++shadowPixels;
        }
        if (shadowed.at(x, y) != plain.at(x, y)) {
            EXPECT_TRUE(touched(x - 1, y - 1)) << "shadow away from below-right at " << x << "," << y;
        }
        bool besideWhite = false;
        bool nearText = false;
        for (int dy = -1; dy <= 1; ++dy) {
            for (int dx = -1; dx <= 1; ++dx) {
                besideWhite = besideWhite || whiteAt(x + dx, y + dy);
                nearText = nearText || touched(x + dx, y + dy);
            }
        }
        if (besideWhite) {
            EXPECT_EQ(outlined.at(x, y), kBlack) << x << "," << y;
            ++outlinePixels;
        }
        if (!nearText) {
            EXPECT_EQ(outlined.at(x, y), plain.at(x, y))
                << "outline further than a pixel at " << x << "," << y;
        }
        // With both marks asked for, the shadow alone.
        EXPECT_EQ(both.at(x, y), shadowed.at(x, y));
    });
    EXPECT_GT(shadowPixels, 10);
    EXPECT_GT(outlinePixels, shadowPixels);
}

TEST_F(About, TheNextClickHidesArtworkAndText) {
    EXPECT_EQ(screenAt(art.left + 30, art.top + 45), window->getPixmap().at(art.left + 30, art.top + 45));
    show();
    EXPECT_EQ(screenAt(art.left + 200, art.top + 150), artwork->getPixmap().at(200, 150));
    input.click({300, 300}); // anywhere
    run();
    EXPECT_FALSE(splash->isShown());
    for (const CPoint p : {CPoint(30, 45), CPoint(200, 150), CPoint(340, 305)}) {
        EXPECT_EQ(screenAt(art.left + p.x, art.top + p.y),
                  window->getPixmap().at(art.left + p.x, art.top + p.y));
    }
    ASSERT_EQ(listener.calls.size(), 2u);
    EXPECT_EQ(listener.calls[0].tag, layout::kTagAbout);
}

TEST_F(About, BadLinesChangeNothingTheyShouldNot) {
    show();
    const Pixmap before = artworkOnScreen();
    splash->setTextLine(2, 100, 100, "third", 10, kWhiteCColor, true, false);
    splash->setTextLine(-1, 100, 100, "none", 10, kWhiteCColor, true, false);
    frame->idle();
    EXPECT_EQ(splash->getLineText(2), std::string());
    const Pixmap after = artworkOnScreen();
    EXPECT_TRUE(std::equal(before.data(), before.data() + before.width() * before.height(), after.data()));

    // Text beyond 255 characters is cut; a null text is an empty line.
    const std::string longText(300, 'W');
    splash->setTextLine(1, 330, 300, longText.c_str(), 10, kWhiteCColor, true, false);
    EXPECT_EQ(splash->getLineText(1), longText.substr(0, 255));
    splash->setTextLine(0, 17, 36, nullptr, 10, kWhiteCColor, true, false);
    EXPECT_EQ(splash->getLineText(0), std::string());

    // A line running off the artwork's right edge stops at it.
    splash->setTextLine(0, 380, 100, "WWWWWWWW", 30, kWhiteCColor, false, true);
    frame->idle();
    for (int y = art.top + 95; y < art.top + 140; ++y) {
        for (int x = art.right; x < art.right + 20; ++x) {
            EXPECT_EQ(screenAt(x, y), window->getPixmap().at(x, y)) << x << "," << y;
        }
    }
    int white = 0;
    for (int y = art.top + 100; y < art.top + 135; ++y) {
        white += screenAt(art.right - 3, y) == kWhite;
    }
    EXPECT_GT(white, 0);
}
