// SPDX-License-Identifier: GPL-2.0-or-later
// The controls through the headless backend: clicks toggle switches and tell the listener, the splash
// screen shows and hides, displays draw converted text, a film shows the frame of its value.
#include "ToolkitFixture.h"

#include "toolkit/CBitmap.h"
#include "toolkit/CMovieBitmap.h"
#include "toolkit/COnOffButton.h"
#include "toolkit/CParamDisplay.h"
#include "toolkit/CSplashScreen.h"

#include <cstdio>

namespace {

constexpr std::uint32_t kOff = 0xFF203040u;
constexpr std::uint32_t kOn = 0xFFE0A020u;

// A two-frame film: off colour above, on colour below, with a magenta corner in each frame.
CBitmap* twoFrameFilm(int width, int frameHeight) {
    auto* film = new CBitmap(width, 2 * frameHeight);
    kuvaro::Pixmap& p = film->getPixmap();
    for (int y = 0; y < 2 * frameHeight; ++y) {
        for (int x = 0; x < width; ++x) {
            p.row(y)[x] = y < frameHeight ? kOff : kOn;
        }
    }
    p.row(0)[0] = 0xFFFF00FFu;
    p.row(frameHeight)[0] = 0xFFFF00FFu;
    return film;
}

class Controls : public HeadlessFrame {};

} // namespace

TEST_F(Controls, SwitchTogglesZeroOneZeroAndNotifiesItsListener) {
    CBitmap* film = twoFrameFilm(28, 16);
    auto* button = new COnOffButton(CRect(40, 30, 68, 46), &listener, 7, film);
    button->setTransparency(true);
    frame->addView(button);
    run();
    EXPECT_EQ(screenAt(50, 38), kOff);
    EXPECT_EQ(screenAt(40, 30), 0xFF000000u); // the transparent corner shows the frame's black

    input.click({50, 38});
    run();
    EXPECT_FLOAT_EQ(button->getValue(), 1.0f);
    EXPECT_EQ(screenAt(50, 38), kOn);
    input.click({50, 38}, kRButton); // the right button toggles too
    run();
    EXPECT_FLOAT_EQ(button->getValue(), 0.0f);
    EXPECT_EQ(screenAt(50, 38), kOff);

    ASSERT_EQ(listener.calls.size(), 2u);
    EXPECT_EQ(listener.calls[0].control, button);
    EXPECT_EQ(listener.calls[0].tag, 7);
    EXPECT_FLOAT_EQ(listener.calls[0].value, 1.0f);
    EXPECT_EQ(listener.calls[0].buttons & kLButton, kLButton);
    EXPECT_FLOAT_EQ(listener.calls[1].value, 0.0f);
    EXPECT_EQ(listener.calls[1].buttons & kRButton, kRButton);

    // A switch that takes no clicks (a radio member that is on) ignores them; a click beside it too.
    button->setMouseEnabled(false);
    input.click({50, 38});
    input.click({100, 38});
    run();
    EXPECT_FLOAT_EQ(button->getValue(), 0.0f);
    EXPECT_EQ(listener.calls.size(), 2u);
    film->forget();
}

TEST_F(Controls, ModifierBitsReachTheListener) {
    CBitmap* film = twoFrameFilm(20, 10);
    auto* button = new COnOffButton(CRect(0, 0, 20, 10), &listener, 1, film);
    frame->addView(button);
    input.click({5, 5}, kLButton | kShift | kAlt);
    run();
    ASSERT_EQ(listener.calls.size(), 1u);
    EXPECT_EQ(listener.calls[0].buttons, kLButton | kShift | kAlt);
    film->forget();
}

TEST_F(Controls, SplashShowsAsTheModalViewAndTheNextClickAnywhereHidesIt) {
    CBitmap* art = twoFrameFilm(60, 40); // 60 × 80: the splash shows its lower half
    auto* splash =
        new CSplashScreen(CRect(10, 10, 30, 20), &listener, 362, art, CRect(100, 50, 160, 90), CPoint(0, 40));
    auto* under = new COnOffButton(CRect(110, 60, 130, 70), &listener, 5, art);
    frame->addView(splash);
    frame->addView(under);
    run();
    EXPECT_EQ(screenAt(150, 80), 0xFF000000u);

    input.click({15, 15});
    run();
    EXPECT_TRUE(splash->isShown());
    EXPECT_EQ(frame->getModalView(), splash);
    EXPECT_EQ(screenAt(150, 80), kOn); // drawn over everything, the later-added switch included
    EXPECT_EQ(screenAt(115, 65), kOn);

    // The click on the switch under the splash goes to the splash and hides it.
    input.click({115, 65});
    run();
    EXPECT_FALSE(splash->isShown());
    EXPECT_EQ(frame->getModalView(), nullptr);
    EXPECT_FLOAT_EQ(under->getValue(), 0.0f);
    EXPECT_EQ(screenAt(150, 80), 0xFF000000u);
    ASSERT_EQ(listener.calls.size(), 2u);
    EXPECT_FLOAT_EQ(listener.calls[0].value, 1.0f);
    EXPECT_FLOAT_EQ(listener.calls[1].value, 0.0f);
    art->forget();
}

TEST_F(Controls, ParamDisplayDrawsTheConvertedTextInItsColours) {
    auto* display = new CParamDisplay(CRect(10, 10, 110, 30), nullptr, kNoFrame);
    display->setBackColor({255, 255, 255, 0});
    display->setFontColor({0, 0, 0, 0});
    display->setFont(kNormalFont);
    display->setHoriAlign(kLeftText);
    static char shown[256];
    display->setStringConvert(
        [](float value, char* text, void* data) {
            std::snprintf(text, 256, "%s %.0f", static_cast<const char*>(data),
                          static_cast<double>(value * 100));
            std::snprintf(shown, sizeof shown, "%s", text);
        },
        const_cast<char*>("Tempo"));
    display->setValue(0.5f);
    frame->addView(display);
    run();
    EXPECT_STREQ(shown, "Tempo 50");
    // Text on the left, white beyond it, nothing outside the view.
    int dark = 0;
    for (int y = 10; y < 30; ++y) {
        for (int x = 10; x < 60; ++x) {
            dark += (screenAt(x, y) & 0xFF) < 100;
        }
    }
    EXPECT_GT(dark, 20);
    EXPECT_EQ(screenAt(105, 20), 0xFFFFFFFFu);
    EXPECT_EQ(screenAt(115, 20), 0xFF000000u);
}

TEST_F(Controls, MovieBitmapShowsTheFrameOfItsValue) {
    auto* film = new CBitmap(4, 12);
    for (int y = 0; y < 12; ++y) {
        for (int x = 0; x < 4; ++x) {
            film->getPixmap().row(y)[x] = 0xFF000000u | static_cast<std::uint32_t>(y / 4 + 1);
        }
    }
    auto* movie = new CMovieBitmap(CRect(0, 0, 4, 4), nullptr, 0, 3, 4, film);
    frame->addView(movie);
    const struct {
        float value;
        std::uint32_t frameColour;
    } cases[] = {{0.0f, 1}, {0.24f, 1}, {0.26f, 2}, {0.5f, 2}, {0.76f, 3}, {1.0f, 3}, {7.0f, 3}, {-1.0f, 1}};
    for (const auto& c : cases) {
        movie->setValue(c.value);
        frame->idle();
        EXPECT_EQ(input.getScreen().at(1, 1), 0xFF000000u | c.frameColour) << c.value;
    }
    EXPECT_FLOAT_EQ(movie->valueOfFrame(2), 1.0f);
    film->forget();
}
