// SPDX-License-Identifier: GPL-2.0-or-later
// The editor's switches: a click steps the value through the film's states and tells the listener, the
// value picks the frame drawn (the real switch film over the real window), the overlay is drawn opaque or
// blended by its alpha, and values or settings from outside the usual range neither crash nor draw outside
// the film.
#include "toolkit/ToolkitFixture.h"

#include "editor/EditorLayout.h"
#include "editor/controls/BitmapButton.h"
#include "toolkit/CBitmap.h"
#include "toolkit/draw/Raster.h"

#include <cmath>

using namespace kuvaro;

namespace {

// The window at its size with its background, and the filter switch at its place.
class Switch : public HeadlessFrame {
protected:
    Switch() : HeadlessFrame(layout::kWindowWidth, layout::kCollapsedHeight) {
        window->setTransparentColor(layout::kTransparentColour);
        film->setTransparentColor(layout::kTransparentColour);
        frame->setBackground(window);
        button = new BitmapButton(layout::switchRect(layout::kSwitches[0]), &listener, FltAc, film,
                                  film->getHeight() / 2, layout::kSwitchFrameCount,
                                  layout::kSwitchFrameFactor, layout::kSwitchDivisor);
        button->setTransparency(true);
        frame->addView(button);
        run();
    }
    ~Switch() override {
        window->forget();
        film->forget();
    }
    // The film pixel of frame `state` at (x, y) inside the frame, and the window pixel under it.
    std::uint32_t filmAt(int state, int x, int y) const { return film->getPixmap().at(x, state * 16 + y); }
    std::uint32_t windowAt(int x, int y) const { return window->getPixmap().at(x, y); }

    CBitmap* window = new CBitmap(kBitmapBackground);
    CBitmap* film = new CBitmap(kBitmapSwitch);
    BitmapButton* button;
    const CPoint origin = layout::kSwitches[0].origin;
    const CPoint led{origin.x + 14, origin.y + 8}; // the middle of the switch's light
};

// Two solid films for the overlay: a base (off / on colour) and an overlay (off / on colour).
CBitmap* solidFilm(std::uint32_t off, std::uint32_t on) {
    auto* film = new CBitmap(10, 20);
    for (int y = 0; y < 20; ++y) {
        for (int x = 0; x < 10; ++x) {
            film->getPixmap().row(y)[x] = y < 10 ? off : on;
        }
    }
    return film;
}

} // namespace

TEST_F(Switch, ClickedTwiceItGoesOffOnOffTellingItsListenerEachTime) {
    ASSERT_NE(filmAt(0, 14, 8), filmAt(1, 14, 8));
    EXPECT_EQ(screenAt(led.x, led.y), filmAt(0, 14, 8));
    // The film's magenta corner lets the window show through.
    ASSERT_EQ(filmAt(0, 0, 0), 0xFFFF00FFu);
    EXPECT_EQ(screenAt(origin.x, origin.y), windowAt(origin.x, origin.y));

    input.click(led);
    run();
    EXPECT_EQ(button->getValue(), 1.0f);
    EXPECT_EQ(screenAt(led.x, led.y), filmAt(1, 14, 8));
    input.click(led, kRButton); // the right button steps too
    run();
    EXPECT_EQ(button->getValue(), 0.0f);
    EXPECT_EQ(screenAt(led.x, led.y), filmAt(0, 14, 8));

    ASSERT_EQ(listener.calls.size(), 2u);
    EXPECT_EQ(listener.calls[0].control, button);
    EXPECT_EQ(listener.calls[0].tag, FltAc);
    EXPECT_EQ(listener.calls[0].value, 1.0f);
    EXPECT_EQ(listener.calls[1].value, 0.0f);

    // The middle button, a switch that takes no clicks (the chosen member of a radio group), a click
    // beside it: nothing.
    input.click(led, kMButton);
    run();
    button->setMouseEnabled(false);
    input.click(led);
    input.click({origin.x + 40, led.y});
    run();
    EXPECT_EQ(button->getValue(), 0.0f);
    EXPECT_EQ(listener.calls.size(), 2u);
}

TEST_F(Switch, TheValuePicksTheFrameAndTheNextClickTheState) {
    const struct {
        float value;
        int frame;
        float afterClick;
    } cases[] = {
        {0.0f, 0, 1.0f},  {0.5f, 0, 1.0f}, // 1.99 x 0.5 is still frame 0
        {0.51f, 1, 0.0f}, {1.0f, 1, 0.0f},     {7.0f, 1, 0.0f},      {-1.0f, 0, 1.0f},
        {NAN, 0, 1.0f},   {INFINITY, 1, 0.0f}, {-INFINITY, 0, 1.0f},
    };
    for (const auto& c : cases) {
        button->setValue(c.value);
        frame->idle();
        EXPECT_EQ(button->currentFrame(), c.frame) << c.value;
        EXPECT_EQ(screenAt(led.x, led.y), filmAt(c.frame, 14, 8)) << c.value;
        input.click(led);
        run();
        EXPECT_EQ(button->getValue(), c.afterClick) << c.value;
    }
}

TEST_F(Switch, FramesSideBySideStepThroughEveryStateBeforeWrappingAndTheFilmOffsetMovesThem) {
    // Three states of 10 pixels side by side after a 5-pixel margin; value = state / 2.
    auto* strip = new CBitmap(35, 10);
    for (int x = 0; x < 35; ++x) {
        for (int y = 0; y < 10; ++y) {
            strip->getPixmap().row(y)[x] =
                x < 5 ? 0xFF000001u : 0xFF000010u + static_cast<std::uint32_t>((x - 5) / 10);
        }
    }
    auto* dial = new BitmapButton(CRect(100, 20, 110, 30), &listener, 368, strip, 10, 3, 2.99f, 2.0f, false);
    dial->setBackOffset({5, 0}); // the toolkit's offset setter places the film's first frame
    strip->forget();
    frame->addView(dial);
    run();
    EXPECT_EQ(dial->getFilmOffset(), CPoint(5, 0));
    const float values[] = {0.5f, 1.0f, 0.0f, 0.5f};
    for (const float v : values) {
        EXPECT_EQ(screenAt(105, 25), 0xFF000010u + static_cast<std::uint32_t>(dial->currentFrame()));
        input.click({105, 25});
        run();
        EXPECT_EQ(dial->getValue(), v);
    }
    EXPECT_EQ(listener.calls.size(), 4u);
}

TEST_F(Switch, HidingShowsWhatLiesUnderAtOnceAndANewFilmRedraws) {
    button->setShown(false);
    EXPECT_EQ(screenAt(led.x, led.y), windowAt(led.x, led.y)); // no idle needed
    button->setShown(true);
    EXPECT_EQ(screenAt(led.x, led.y), filmAt(0, 14, 8));

    auto* other = new CBitmap(kBitmapProgramSwitch);
    button->setBackground(other);
    EXPECT_EQ(screenAt(origin.x + 9, origin.y + 6), other->getPixmap().at(9, 6));
    other->forget();
}

TEST_F(Switch, TheOverlayIsDrawnOpaqueOrBlendedByItsAlpha) {
    constexpr std::uint32_t kBaseOff = 0xFF102030u;
    constexpr std::uint32_t kBaseOn = 0xFF405060u;
    constexpr std::uint32_t kOverOff = 0xFFF0E0D0u;
    constexpr std::uint32_t kOverOn = 0xFFC0B0A0u;
    CBitmap* base = solidFilm(kBaseOff, kBaseOn);
    CBitmap* over = solidFilm(kOverOff, kOverOn);
    auto* lit = new BitmapButton(CRect(10, 10, 20, 20), &listener, 1, base, 10, 2, 1.99f, 1.0f);
    frame->addView(lit);
    const struct {
        bool withOverlay;
        float alpha;
        float value;
        std::uint32_t expected;
    } cases[] = {
        {false, 0.0f, 0.0f, kBaseOff},
        {true, 1.0f, 0.0f, kOverOff}, // alpha byte 255: the overlay alone
        {true, 0.999f, 1.0f, kOverOn},
        {true, 0.5f, 0.0f, blendPixel(kBaseOff, kOverOff, 127)},
        {true, 0.5f, 1.0f, blendPixel(kBaseOn, kOverOn, 127)},
        {true, 0.99f, 0.0f, blendPixel(kBaseOff, kOverOff, 253)},
        {true, 0.995f, 0.0f, blendPixel(kBaseOff, kOverOff, 254)}, // the largest alpha that still blends
        {true, 0.0f, 1.0f, kBaseOn},
        {true, NAN, 1.0f, kBaseOn},
        {true, 4.0f, 0.0f, kOverOff},
    };
    for (const auto& c : cases) {
        lit->setValue(c.value);
        lit->setOverlay(c.withOverlay ? over : nullptr, c.alpha);
        EXPECT_EQ(screenAt(15, 15), c.expected) << c.alpha << " " << c.value;
    }
    // A transparent switch draws its film alone (the editor's switches have no overlay).
    lit->setOverlay(over, 1.0f);
    lit->setTransparency(true);
    lit->setValue(0.0f);
    frame->idle();
    EXPECT_EQ(screenAt(15, 15), kBaseOff);
    EXPECT_EQ(lit->getOverlay(), over);
    base->forget();
    over->forget();
}

TEST_F(Switch, AMissingFilmOrBadSettingsDrawNothingAndNeverDivideByZero) {
    auto* bare = new BitmapButton(CRect(300, 20, 320, 40), &listener, 1, nullptr, 10, 2, 1.99f, 1.0f);
    auto* unknown = new CBitmap(999);
    auto* missing = new BitmapButton(CRect(330, 20, 350, 40), &listener, 2, unknown, 10, 2, 1.99f, 1.0f);
    unknown->forget();
    // No states and a zero divisor: one state (a click changes nothing), divisor 1.
    auto* stuck = new BitmapButton(CRect(360, 20, 380, 40), &listener, 3, film, 16, 0, 1.99f, 0.0f);
    frame->addView(bare);
    frame->addView(missing);
    frame->addView(stuck);
    run();
    EXPECT_EQ(screenAt(310, 30), windowAt(310, 30));
    EXPECT_EQ(screenAt(340, 30), windowAt(340, 30));

    input.click({310, 30});
    input.click({340, 30});
    input.click({370, 30});
    run();
    EXPECT_EQ(bare->getValue(), 1.0f); // the state steps without a picture
    EXPECT_EQ(missing->getValue(), 1.0f);
    EXPECT_EQ(stuck->getValue(), 0.0f);
    ASSERT_EQ(listener.calls.size(), 2u);

    // A frame size that runs past the film draws only what the film has.
    auto* tall = new BitmapButton(CRect(400, 20, 428, 36), &listener, 4, film, 1000, 2, 1.99f, 1.0f);
    tall->setValue(1.0f);
    frame->addView(tall);
    run();
    EXPECT_EQ(screenAt(414, 28), windowAt(414, 28));
}
