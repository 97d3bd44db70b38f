// SPDX-License-Identifier: GPL-2.0-or-later
// The round loop display on the real artwork in a headless window: the picture (ring, sector, sweep,
// markers, grid background), when its cached part is rebuilt, the play-position redraw rule, the marker
// drag with its hit zones, forbidden spans, grid and lock, and input it must survive.
#include "editor/controls/LoopDisplay.h"
#include "editor/EditorLayout.h"
#include "toolkit/BitmapSet.h"
#include "toolkit/CBitmap.h"
#include "toolkit/ToolkitFixture.h"
#include "toolkit/draw/Raster.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <functional>
#include <limits>
#include <numbers>
#include <vector>

// The test program is built as one unit with the other controls' tests: this file's names stay in here.
namespace loop_display_test {

namespace layout = kuvaro::layout;
using kuvaro::LoopMarker;
using kuvaro::WaveRing;

constexpr double kTau = 2.0 * std::numbers::pi;
constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();
constexpr float kInfinity = std::numeric_limits<float>::infinity();
// A marker's hit zones are measured in 35ths of half a turn: 1/70 turn.
constexpr double kHitUnit = 1.0 / 70.0;

const CRect kDisplayRect = layout::kViews[0].rect;
static_assert(layout::kViews[0].kind == layout::ViewKind::display);

using Colour = LoopDisplay::Colour;
using enum LoopDisplay::Colour;

struct MarkerRecorder : CControlListener {
    std::vector<kuvaro::LoopMarkers> heard;
    void valueChanged(CDrawContext*, CControl* control) override {
        auto* display = static_cast<LoopDisplay*>(control);
        heard.push_back({display->getStart(), display->getEnd()});
    }
};

class LoopDisplayWindow : public HeadlessFrame {
protected:
    LoopDisplayWindow() : HeadlessFrame(layout::kWindowWidth, layout::kCollapsedHeight) {
        bitmaps.load(layout::kFirstBitmap, layout::kBitmapsLoaded, layout::kTransparentColour);
        display = new LoopDisplay(kDisplayRect, &markers, layout::kTagDisplay, layout::kDisplay, bitmaps);
        frame->addView(display);
    }

    // The view's centre in frame pixels.
    static CPoint centre() {
        return {kDisplayRect.left + kDisplayRect.width() / 2, kDisplayRect.top + kDisplayRect.height() / 2};
    }
    // The frame pixel nearest to the point at `turn` and `radius` from the centre: where to put the pointer.
    static CPoint pointerAt(double turn, double radius) {
        const double a = turn * kTau;
        return {centre().x + static_cast<int>(std::lround(radius * std::sin(a))),
                centre().y - static_cast<int>(std::lround(radius * std::cos(a)))};
    }
    // The frame pixel that holds the point at `turn` and `radius`: what to look at. (Polygon corners are
    // whole pixel coordinates, and a pixel is filled when its centre lies inside.)
    static CPoint pixelAt(double turn, double radius) {
        const double a = turn * kTau;
        return {static_cast<int>(std::floor(centre().x + radius * std::sin(a))),
                static_cast<int>(std::floor(centre().y - radius * std::cos(a)))};
    }
    // The pointer's turn as the display measures it: from the centre to the pixel.
    static double turnOf(CPoint p) {
        const double a = std::atan2(p.x - centre().x, -(p.y - centre().y));
        return (a < 0.0 ? a + kTau : a) / kTau;
    }

    // What the window shows at `turn` and `radius` once drawn.
    std::uint32_t shownAt(double turn, double radius) {
        const CPoint p = pixelAt(turn, radius);
        return screenAt(p.x, p.y);
    }
    // A colour of the display as it shows at that point: under the background blended at half strength.
    // (The grid at its initial 1/8 bar over one bar.)
    std::uint32_t expectedAt(Colour colour, double turn, double radius) {
        return expectedAt(layout::kDisplay.colours[colour], turn, radius);
    }
    std::uint32_t expectedAt(const CColor& colour, double turn, double radius) {
        const CPoint p = pixelAt(turn, radius);
        const std::uint32_t under =
            bitmaps[kuvaro::kBitmapGrid8]->getPixmap().at(p.x - kDisplayRect.left, p.y - kDisplayRect.top);
        return kuvaro::blendPixel(colour.pixel(), under, 128);
    }

    // Draws everything that is due and shows it.
    void show() { frame->idle(); }

    // A press at `press`, then moves that turn the pointer by each of `turns` from the press (far out, where
    // a whole pixel is 1/25000 turn), then the release where the last move was.
    void drag(CPoint press, const std::vector<double>& turns, int buttons = kLButton) {
        input.press(press, buttons);
        const double from = turnOf(press);
        CPoint last = press;
        for (double t : turns) {
            last = pointerAt(from + t, 4000.0);
            input.move(last);
        }
        input.release(last);
        run();
    }

    BitmapSet bitmaps;
    MarkerRecorder markers;
    LoopDisplay* display;
};

// A sample at the same level throughout: the ring is as thick as it gets (radius 15 .. 115) everywhere.
struct FullRing {
    std::vector<std::int16_t> audio = std::vector<std::int16_t>(4096, 20000);
    void into(LoopDisplay& display) {
        display.setWaveform(audio.data(), audio.data(), static_cast<std::int32_t>(audio.size()), 140, 140);
    }
};

struct Probe {
    double turn;
    double radius;
    Colour colour;
};

TEST_F(LoopDisplayWindow, WithoutASampleTheWholeThinRingIsInsideTheLoopAndNothingIsDarkened) {
    EXPECT_EQ(display->getStart(), 0.0f);
    EXPECT_EQ(display->getEnd(), 1.0f);
    EXPECT_TRUE(display->isGridOn());
    EXPECT_EQ(display->getGridLength(), 0.125f);
    EXPECT_EQ(display->getPlayPosition(), -1.0f);
    show();
    for (double turn : {0.0, 0.25, 0.5, 0.75}) {
        SCOPED_TRACE(turn);
        // One pixel between radius 64 and 65; the disc right beside it.
        EXPECT_EQ(shownAt(turn, 64.5), expectedAt(kRingInside, turn, 64.5));
        EXPECT_EQ(shownAt(turn, 66.5), expectedAt(kDisc, turn, 66.5));
        EXPECT_EQ(shownAt(turn, 62.5), expectedAt(kDisc, turn, 62.5));
    }
    for (int i = 0; i < 32; ++i) {
        const double turn = (i + 0.5) / 32.0;
        SCOPED_TRACE(turn);
        EXPECT_EQ(shownAt(turn, 100), expectedAt(kDisc, turn, 100));
        EXPECT_EQ(shownAt(turn, 30), expectedAt(kDisc, turn, 30));
    }
}

TEST_F(LoopDisplayWindow, TheRingAndTheSectorTakeTheirColoursFromTheLoop) {
    FullRing sample;
    sample.into(*display);
    const struct {
        float start;
        float end;
        std::vector<Probe> probes;
    } cases[] = {
        // A loop through the top: the ring from 0.75 round to 0.25 is inside, the disc from 0.25 clockwise
        // to 0.75 is darkened.
        {0.75f,
         0.25f,
         {{0.125, 65, kRingInside},
          {0.875, 65, kRingInside},
          {0.3, 65, kRingOutside},
          {0.5, 100, kRingOutside},
          {0.5, 118, kSectorOutside},
          {0.3, 118, kSectorOutside},
          {0.7, 118, kSectorOutside},
          {0.5, 10, kSectorOutside},
          {0.1, 118, kDisc},
          {0.9, 118, kDisc},
          {0.0, 10, kDisc}}},
        // An ordinary loop: outside it runs clockwise from the end over the top to the start.
        {0.1f,
         0.6f,
         {{0.3, 65, kRingInside},
          {0.55, 30, kRingInside},
          {0.8, 65, kRingOutside},
          {0.05, 65, kRingOutside},
          {0.8, 118, kSectorOutside},
          {0.05, 118, kSectorOutside},
          {0.3, 118, kDisc},
          {0.5, 118, kDisc}}},
        // Markers at one place: a loop of the whole turn from there, as with 0 and 1.
        {0.4f, 0.4f, {{0.2, 65, kRingInside}, {0.7, 65, kRingInside}, {0.2, 118, kDisc}, {0.7, 118, kDisc}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.start << " .. " << c.end);
        display->setStart(c.start);
        display->setEnd(c.end);
        show();
        for (const Probe& p : c.probes) {
            SCOPED_TRACE(testing::Message() << "turn " << p.turn << " radius " << p.radius);
            EXPECT_EQ(shownAt(p.turn, p.radius), expectedAt(p.colour, p.turn, p.radius));
        }
    }
}

TEST_F(LoopDisplayWindow, TheSweepFadesFromThePlayPositionToItsTailInEitherDirection) {
    const double width = LoopDisplay::kSweepTurns / LoopDisplay::kSweepTriangles;
    const CColor head = layout::kDisplay.colours[kSweepHead];
    const CColor tail = layout::kDisplay.colours[kSweepTail];
    // The last triangle is 7/8 of the way from the head's colour to the tail's.
    auto seventhEighth = [](std::uint8_t a, std::uint8_t b) {
        return static_cast<std::uint8_t>(a + (b - a) * 7 / 8);
    };
    const CColor last{seventhEighth(head.red, tail.red), seventhEighth(head.green, tail.green),
                      seventhEighth(head.blue, tail.blue), 0};
    auto near = [](std::uint32_t a, std::uint32_t b) {
        for (int shift = 0; shift <= 16; shift += 8) {
            if (std::abs(static_cast<int>((a >> shift) & 0xFF) - static_cast<int>((b >> shift) & 0xFF)) > 1) {
                return false;
            }
        }
        return true;
    };
    const double p = 0.3;
    for (bool reverse : {false, true}) {
        SCOPED_TRACE(reverse ? "reverse" : "forward");
        const double behind = reverse ? 1.0 : -1.0;
        display->setReverse(reverse);
        display->setPlayPosition(static_cast<float>(p));
        show();
        EXPECT_EQ(shownAt(p + behind * 0.5 * width, 100), expectedAt(head, p + behind * 0.5 * width, 100));
        EXPECT_TRUE(
            near(shownAt(p + behind * 7.5 * width, 100), expectedAt(last, p + behind * 7.5 * width, 100)));
        // Nothing on the other side of the position, nor past the tail.
        EXPECT_EQ(shownAt(p - behind * 0.5 * width, 100), expectedAt(kDisc, p - behind * 0.5 * width, 100));
        EXPECT_EQ(shownAt(p + behind * 9 * width, 100), expectedAt(kDisc, p + behind * 9 * width, 100));
    }
    display->setPlayPosition(-1.0f);
    show();
    EXPECT_EQ(shownAt(p - 0.5 * width, 100), expectedAt(kDisc, p - 0.5 * width, 100));
}

TEST_F(LoopDisplayWindow, EachMarkerShowsTheFilmFrameNearestToItsAngle) {
    // Pixels of the film cell that are not transparent must show as they are; another frame must not fit.
    auto mismatches = [&](int filmId, float position, int frameIndex) {
        const CBitmap* film = bitmaps[filmId];
        const double a = position * kTau;
        const int x = 140 + static_cast<int>(130 * std::sin(a) + 0.5) - 26 + kDisplayRect.left;
        const int y = 140 - static_cast<int>(130 * std::cos(a) + 0.5) - 26 + kDisplayRect.top;
        const int cellX = (frameIndex % 10) * 52;
        const int cellY = (frameIndex / 10) * 52;
        int wrong = 0;
        int opaque = 0;
        for (int j = 0; j < 52; ++j) {
            for (int i = 0; i < 52; ++i) {
                const std::uint32_t pixel = film->getPixmap().at(cellX + i, cellY + j);
                if (!kDisplayRect.pointInside({x + i, y + j})) {
                    continue;
                }
                const std::uint32_t shown = screenAt(x + i, y + j) | 0xFF000000u;
                if ((pixel | 0xFF000000u) == kMagentaCColor.pixel()) {
                    // The film's transparent colour never shows.
                    wrong += shown == kMagentaCColor.pixel();
                    continue;
                }
                ++opaque;
                wrong += shown != (pixel | 0xFF000000u);
            }
        }
        EXPECT_GT(opaque, 20);
        return wrong;
    };
    const struct {
        float start;
        float end;
        int startFrame;
        int endFrame;
    } cases[] = {
        {0.3f, 0.7f, 36, 84},
        {0.0126f, 0.55f, 2, 66}, // 1.51 frames: the nearest is 2
        {0.004f, 0.9965f, 0, 0}, // both within half a frame of the top (the end covers the start there)
        {0.25f, 1.0f, 30, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.start << " .. " << c.end);
        display->setStart(c.start);
        display->setEnd(c.end);
        show();
        EXPECT_EQ(mismatches(kuvaro::kBitmapEndMarker, c.end, c.endFrame), 0);
        EXPECT_GT(mismatches(kuvaro::kBitmapEndMarker, c.end, (c.endFrame + 1) % 120), 0);
        if (c.startFrame != c.endFrame) {
            EXPECT_EQ(mismatches(kuvaro::kBitmapStartMarker, c.start, c.startFrame), 0);
            EXPECT_GT(mismatches(kuvaro::kBitmapStartMarker, c.start, c.startFrame + 1), 0);
        }
    }
}

TEST_F(LoopDisplayWindow, TheBackgroundShowsAsManyDivisionsAsTheGridHasSteps) {
    // The marker track outside the disc shows the background alone (blended over itself).
    auto showsBackground = [&](int id) {
        const kuvaro::Pixmap& picture = bitmaps[id]->getPixmap();
        for (int y = 0; y < 280; ++y) {
            for (int x = 0; x < 280; ++x) {
                const double dx = x - 140;
                const double dy = y - 140;
                const double r = std::sqrt(dx * dx + dy * dy);
                const double turn = turnOf({x + kDisplayRect.left, y + kDisplayRect.top});
                if (r < 124 || r > 133 || turn < 0.1 || turn > 0.9) {
                    continue;
                }
                if (screenAt(x + kDisplayRect.left, y + kDisplayRect.top) != picture.at(x, y)) {
                    return false;
                }
            }
        }
        return true;
    };
    const struct {
        float gridLength;
        float barCount;
        int background;
    } cases[] = {
        {0.125f, 1.0f, kuvaro::kBitmapGrid8},    {0.25f, 2.0f, kuvaro::kBitmapGrid8},
        {1.0f, 1.0f, kuvaro::kBitmapGrid1},      {0.5f, 1.0f, kuvaro::kBitmapGrid2},
        {0.25f, 1.0f, kuvaro::kBitmapGrid4},     {0.0625f, 1.0f, kuvaro::kBitmapGrid16},
        {0.03125f, 1.0f, kuvaro::kBitmapGrid32}, {0.0625f, 4.0f, kuvaro::kBitmapGrid32}, // 64 steps: finest
        {0.25f, 3.0f, kuvaro::kBitmapGrid8},     {0.125f, 0.5f, kuvaro::kBitmapGrid4},
        {1.0f, 0.0f, kuvaro::kBitmapGrid1},      {0.5f, kNaN, kuvaro::kBitmapGrid1},
        {0.5f, -2.0f, kuvaro::kBitmapGrid1},     {1e-30f, 1.0f, kuvaro::kBitmapGrid32},
    };
    const int grids[] = {kuvaro::kBitmapGrid1, kuvaro::kBitmapGrid2,  kuvaro::kBitmapGrid4,
                         kuvaro::kBitmapGrid8, kuvaro::kBitmapGrid16, kuvaro::kBitmapGrid32};
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "grid " << c.gridLength << " bars " << c.barCount);
        display->setGrid(c.gridLength);
        display->setBarCount(c.barCount);
        show();
        for (int id : grids) {
            EXPECT_EQ(showsBackground(id), id == c.background) << "background " << id;
        }
    }
}

TEST_F(LoopDisplayWindow, TheStaticPictureIsRebuiltOnlyWhenWhatItShowsChanged) {
    show();
    ASSERT_EQ(display->getStaticBuilds(), 1);
    FullRing sample;
    const struct {
        const char* what;
        std::function<void()> change;
        bool rebuilds;
    } steps[] = {
        {"nothing", [] {}, false},
        {"the same start", [&] { display->setStart(0.0f); }, false},
        {"a start of 1 is the same start", [&] { display->setStart(1.0f); }, false},
        {"a new start", [&] { display->setStart(0.2f); }, true},
        {"NaN for an end of 1", [&] { display->setEnd(kNaN); }, false},
        {"a new end", [&] { display->setEnd(0.7f); }, true},
        {"quantize off keeps the background", [&] { display->setQuantize(0.0f); }, false},
        {"1/8 again", [&] { display->setQuantize(4.0f / 6.0f); }, false},
        {"1/16", [&] { display->setQuantize(5.0f / 6.0f); }, true},
        {"a refused grid length", [&] { display->setGrid(kNaN); }, false},
        {"the same bar count", [&] { display->setBarCount(1.0f); }, false},
        {"three bars of 1/16: the finest background", [&] { display->setBarCount(3.0f); }, true},
        {"lock", [&] { display->setLock(true); }, false},
        {"reverse without a sweep", [&] { display->setReverse(true); }, false},
        {"the sweep comes on", [&] { display->setPlayPosition(0.4f); }, true},
        {"the sweep moves (the idle redraws it)", [&] { display->setPlayPosition(0.45f); }, false},
        {"forward with a sweep", [&] { display->setReverse(false); }, true},
        {"the sweep goes off", [&] { display->setPlayPosition(-1.0f); }, true},
        {"not a number is no sweep", [&] { display->setPlayPosition(kNaN); }, false},
        {"a waveform", [&] { sample.into(*display); }, true},
        {"dropped by the editor", [&] { display->dropStaticPicture(); }, true},
    };
    for (const auto& step : steps) {
        SCOPED_TRACE(step.what);
        const int before = display->getStaticBuilds();
        step.change();
        display->redraw();
        show();
        EXPECT_EQ(display->getStaticBuilds() - before, step.rebuilds ? 1 : 0);
    }
}

TEST_F(LoopDisplayWindow, ThePlayPositionIsRedrawnAtMostOnceIn50Milliseconds) {
    display->setPlayPosition(0.2f);
    show();
    ASSERT_EQ(display->getDrawnPosition(), 0.2f);
    const struct {
        float position;
        std::uint32_t now;
        bool redraws;
        std::uint32_t last;
    } steps[] = {
        {0.25f, 30, false, 0},   // too soon
        {0.25f, 51, true, 50},   // 50 ms on from the last
        {0.3f, 90, false, 50},   //
        {0.3f, 101, true, 100},  //
        {0.3f, 500, false, 100}, // the position was drawn already
        {0.35f, 500, true, 500}, // after a pause: from now on
        {0.4f, 4294967290u, true, 4294967290u},
        {0.45f, 20, false, 4294967290u}, // the clock wrapped: 26 ms later
        {0.45f, 45, true, 44},           // 51 ms later
    };
    for (const auto& s : steps) {
        SCOPED_TRACE(s.now);
        display->setPlayPosition(s.position);
        const int before = display->getStaticBuilds();
        EXPECT_EQ(display->refreshSweep(s.now), s.redraws);
        EXPECT_EQ(display->getLastSweepRedraw(), s.last);
        EXPECT_EQ(display->getStaticBuilds() - before, s.redraws ? 1 : 0);
        if (s.redraws) {
            EXPECT_EQ(display->getDrawnPosition(), s.position);
        }
    }
}

TEST_F(LoopDisplayWindow, APressOnAMarkerZoneDragsThatMarker) {
    display->setQuantize(0.0f);
    const float start = 0.3f;
    const float end = 0.7f;
    enum Moved { none, startMoved, endMoved };
    const struct {
        double turn; // from the marker named by `fromStart`
        bool fromStart;
        double radius;
        Moved moved;
    } cases[] = {
        {1.5 * kHitUnit, true, 125, startMoved}, {-0.5 * kHitUnit, true, 125, startMoved},
        {-1.5 * kHitUnit, true, 125, none},      {1.5 * kHitUnit, true, 135, startMoved},
        {0.5 * kHitUnit, true, 135, none},       {2.5 * kHitUnit, true, 125, none},
        {-1.5 * kHitUnit, false, 125, endMoved}, {-0.5 * kHitUnit, false, 125, none},
        {0.5 * kHitUnit, false, 135, endMoved},  {-1.5 * kHitUnit, false, 135, endMoved},
        {1.5 * kHitUnit, false, 135, none},      {1.5 * kHitUnit, true, 145, none},
        {1.5 * kHitUnit, true, 115, none},       {0.0, true, 0, none},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << (c.fromStart ? "start" : "end") << " + " << c.turn / kHitUnit
                                        << " units at radius " << c.radius);
        display->setStart(start);
        display->setEnd(end);
        markers.heard.clear();
        drag(pointerAt((c.fromStart ? start : end) + c.turn, c.radius), {0.05});
        EXPECT_NEAR(display->getStart(), c.moved == startMoved ? start + 0.05 : start, 1e-3);
        EXPECT_NEAR(display->getEnd(), c.moved == endMoved ? end + 0.05 : end, 1e-3);
        EXPECT_EQ(markers.heard.size(), c.moved == none ? 0u : 1u);
    }
}

TEST_F(LoopDisplayWindow, WhereBothZonesMeetTheStartWinsAndOnlyTheLeftButtonDrags) {
    display->setQuantize(0.0f);
    display->setStart(0.5f);
    display->setEnd(0.52f);
    drag(pointerAt(0.5, 125), {-0.1}, kRButton);
    EXPECT_EQ(display->getStart(), 0.5f);
    EXPECT_TRUE(markers.heard.empty());
    drag(pointerAt(0.5, 125), {-0.1});
    EXPECT_NEAR(display->getStart(), 0.4, 1e-3);
    EXPECT_EQ(display->getEnd(), 0.52f);
}

TEST_F(LoopDisplayWindow, DragsKeepOutOfTheForbiddenSpansSnapAndKeepTheLoopLengthWhenLocked) {
    const struct {
        const char* what;
        float start;
        float end;
        float quantize; // 0 grid off
        float bars;
        bool lock;
        bool dragStart;
        double to; // where the dragged marker is taken, in turns
        float expectStart;
        float expectEnd;
    } cases[] = {
        {"the end onto the start stops 0.01 after it", 0.3f, 0.7f, 0, 1, false, false, 0.3072, 0.3f, 0.31f},
        {"just past the middle of the span: the end reaches the start (a whole turn)", 0.3f, 0.7f, 0, 1,
         false, false, 0.3028, 0.3f, 0.3f},
        {"the end before the start: a loop through the top", 0.3f, 0.7f, 0, 1, false, false, 0.25, 0.3f,
         0.25f},
        {"the start onto the end stops 0.01 before it", 0.3f, 0.7f, 0, 1, false, true, 0.6928, 0.69f, 0.7f},
        {"the forbidden span wraps past the top", 0.995f, 0.5f, 0, 1, false, false, 0.003, 0.995f, 0.005f},
        {"lock moves the end with the start", 0.1f, 0.6f, 0, 1, true, true, 0.2, 0.2f, 0.7f},
        {"lock wraps the end past the top", 0.1f, 0.6f, 0, 1, true, true, 0.55, 0.55f, 0.05f},
        {"8 steps: 0.3 snaps to 0.25", 0.125f, 0.75f, 3.0f / 6, 2, false, true, 0.3, 0.25f, 0.75f},
        {"8 steps: 0.99 snaps to 1, which is 0", 0.125f, 0.75f, 3.0f / 6, 2, false, true, 0.99, 0.0f, 0.75f},
        {"8 steps: an end snaps to 1", 0.125f, 0.75f, 3.0f / 6, 2, false, false, 0.97, 0.125f, 1.0f},
        {"8 steps with lock: both snap", 0.125f, 0.8f, 3.0f / 6, 2, true, true, 0.3, 0.25f, 0.875f},
        {"no bars: no grid steps, nothing snaps", 0.125f, 0.75f, 3.0f / 6, 0, false, true, 0.3, 0.3f, 0.75f},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        display->setStart(c.start);
        display->setEnd(c.end);
        display->setQuantize(c.quantize);
        display->setBarCount(c.bars);
        display->setLock(c.lock);
        // Each marker's handle: the start's lies clockwise of it, the end's anticlockwise.
        const double from = c.dragStart ? c.start + 1.5 * kHitUnit : c.end - 1.5 * kHitUnit;
        drag(pointerAt(from, 125),
             {(c.to - (c.dragStart ? c.start : c.end)) / 2, c.to - (c.dragStart ? c.start : c.end)});
        EXPECT_NEAR(display->getStart(), c.expectStart, 2e-4);
        EXPECT_NEAR(display->getEnd(), c.expectEnd, 2e-4);
    }
}

TEST_F(LoopDisplayWindow, TheListenerHearsEachStepThatChangedAMarker) {
    display->setBarCount(2.0f);
    display->setGrid(0.25f); // 8 steps, grid on
    display->setStart(0.125f);
    display->setEnd(0.75f);
    // Steps that snap to the grid point the marker is at already change nothing.
    drag(pointerAt(0.125 + 1.5 * kHitUnit, 125), {0.01, 0.05, 0.07, 0.07, 0.2, 0.2});
    ASSERT_EQ(markers.heard.size(), 2u);
    EXPECT_EQ(markers.heard[0], (kuvaro::LoopMarkers{0.25f, 0.75f}));
    EXPECT_EQ(markers.heard[1], (kuvaro::LoopMarkers{0.375f, 0.75f}));
    EXPECT_EQ(display->getStart(), 0.375f);
}

TEST_F(LoopDisplayWindow, ADragFollowsThePointerOutOfTheViewAndALockedPressAnywhereTurnsTheLoop) {
    display->setQuantize(0.0f);
    display->setStart(0.3f);
    display->setEnd(0.7f);
    // Out of the view and out of the window, then released there.
    const CPoint press = pointerAt(0.3 + 1.5 * kHitUnit, 125);
    input.press(press);
    input.move({-40, -300});
    input.release({-40, -300});
    run();
    EXPECT_NEAR(display->getStart(), 0.3 + turnOf({-40, -300}) - turnOf(press), 1e-5);
    EXPECT_EQ(display->getEnd(), 0.7f);

    // Without lock a press in the middle of the disc does nothing; with lock it turns the whole loop.
    display->setStart(0.3f);
    markers.heard.clear();
    drag(pointerAt(0.5, 40), {0.1});
    EXPECT_TRUE(markers.heard.empty());
    display->setLock(true);
    drag(pointerAt(0.5, 40), {0.1});
    EXPECT_NEAR(display->getStart(), 0.4, 1e-3);
    EXPECT_NEAR(display->getEnd(), 0.8, 1e-3);
    drag(centre(), {0.1}); // the exact centre has an angle too
    EXPECT_NEAR(display->getEnd() - display->getStart(), 0.4, 1e-3);
}

TEST_F(LoopDisplayWindow, SnapToGridMovesOneMarkerToItsNearestGridPoint) {
    display->setBarCount(2.0f);
    display->setGrid(0.25f);
    const struct {
        LoopMarker marker;
        float at;
        float snapped;
    } cases[] = {
        {LoopMarker::start, 0.3f, 0.25f},     {LoopMarker::start, 0.99f, 0.0f},
        {LoopMarker::start, 0.0625f, 0.125f}, {LoopMarker::end, 0.99f, 1.0f},
        {LoopMarker::end, 0.01f, 1.0f},       {LoopMarker::end, 0.4f, 0.375f},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << (c.marker == LoopMarker::start ? "start " : "end ") << c.at);
        display->setStart(c.marker == LoopMarker::start ? c.at : 0.5f);
        display->setEnd(c.marker == LoopMarker::end ? c.at : 0.5f);
        display->snapToGrid(c.marker);
        EXPECT_EQ(c.marker == LoopMarker::start ? display->getStart() : display->getEnd(), c.snapped);
    }
    // Quantize off stops snapping while dragging, but the editor's snap still uses the length set last.
    display->setQuantize(0.0f);
    EXPECT_FALSE(display->isGridOn());
    EXPECT_EQ(display->getGridLength(), 0.25f);
    display->setStart(0.3f);
    display->snapToGrid(LoopMarker::start);
    EXPECT_EQ(display->getStart(), 0.25f);
}

TEST_F(LoopDisplayWindow, SettersTakeOnlyWhatTheyCanShow) {
    const struct {
        float in;
        float start;
        float end;
    } markerCases[] = {
        {kNaN, 0.0f, 1.0f}, {kInfinity, 0.0f, 1.0f}, {-kInfinity, 0.0f, 1.0f}, {-0.5f, 0.0f, 1.0f},
        {1.5f, 0.0f, 1.0f}, {1.0f, 0.0f, 1.0f},      {0.0f, 0.0f, 1.0f},       {0.4f, 0.4f, 0.4f},
    };
    for (const auto& c : markerCases) {
        SCOPED_TRACE(c.in);
        display->setStart(0.6f);
        display->setEnd(0.6f);
        display->setStart(c.in);
        display->setEnd(c.in);
        EXPECT_EQ(display->getStart(), c.start);
        EXPECT_EQ(display->getEnd(), c.end);
    }
    const struct {
        float in;
        bool gridOn;
        float gridLength;
    } quantizeCases[] = {
        {kNaN, false, 0.125f},  {-1.0f, false, 0.125f}, {2.0f, true, 0.03125f}, {kInfinity, true, 0.03125f},
        {1.0f / 6, true, 1.0f}, {0.14f, false, 0.125f}, {2.0f / 6, true, 0.5f},
    };
    for (const auto& c : quantizeCases) {
        SCOPED_TRACE(c.in);
        display->setGrid(0.125f);
        display->setQuantize(c.in);
        EXPECT_EQ(display->isGridOn(), c.gridOn);
        EXPECT_EQ(display->getGridLength(), c.gridLength);
    }
    for (float refused : {0.0f, -0.25f, kNaN, kInfinity, -kInfinity}) {
        display->setGrid(0.5f);
        display->setGrid(refused);
        EXPECT_EQ(display->getGridLength(), 0.5f) << refused;
    }
    for (float bars : {0.0f, -3.0f, kNaN, kInfinity}) {
        display->setBarCount(bars);
        EXPECT_EQ(display->getBarCount(), 0.0f) << bars;
        display->setStart(0.3f);
        display->snapToGrid(LoopMarker::start);
        EXPECT_EQ(display->getStart(), 0.3f) << bars;
    }
    // A grid step far finer than a float can count and a play position far round the circle still draw.
    display->setBarCount(1e30f);
    display->setGrid(1e-45f);
    display->snapToGrid(LoopMarker::end);
    display->setPlayPosition(1e30f);
    display->redraw();
    EXPECT_TRUE(std::isfinite(display->getEnd()));
}

TEST(WaveRingFrames, SegmentBoundsStayInsideEveryLength) {
    for (std::int32_t length : {0, 1, 2, 3, 511, 512, 513, 1000, 441000, 0x7FFFFFFF, -5}) {
        SCOPED_TRACE(length);
        std::int64_t previousEnd = 0;
        for (int i = 0; i < WaveRing::kSegments; ++i) {
            const WaveRing::Frames f = WaveRing::segmentFrames(i, length);
            if (length <= 0) {
                ASSERT_EQ(f.count, 0);
                continue;
            }
            ASSERT_GE(f.first, 0);
            ASSERT_GE(f.count, 1);
            ASSERT_LE(f.first + f.count, length) << "segment " << i;
            if (length >= WaveRing::kSegments) {
                // Whole segments of length / 512 frames, in order and not overlapping.
                ASSERT_EQ(f.count, length / WaveRing::kSegments);
                ASSERT_GE(f.first, previousEnd);
            }
            previousEnd = f.first + f.count;
        }
        if (length > 0) {
            // The last segment reaches to within a segment's rounding of the end.
            EXPECT_GT(previousEnd, static_cast<std::int64_t>(length) - WaveRing::kSegments);
        }
    }
    // The longest sample: 2^31 - 1 frames, 4194303 to a segment. A float step (length / 512 rounds to
    // 4194304.0f) would start the last segment at 2143289344 and read frame 2^31 - 1, one past the end.
    const WaveRing::Frames last = WaveRing::segmentFrames(511, 0x7FFFFFFF);
    EXPECT_EQ(last.first, 2143289343);
    EXPECT_EQ(last.first + last.count - 1, 0x7FFFFFFD);
}

TEST(WaveRingLevels, PeaksComeFromEachSegmentsOwnFramesOfBothChannels) {
    // The audio between loud guard values: a read outside a segment's frames would find them.
    auto guarded = [](std::vector<std::int16_t> frames) {
        frames.insert(frames.begin(), -32768);
        frames.push_back(32767);
        frames.push_back(32767);
        return frames;
    };
    WaveRing ring;
    const CPoint centre{140, 140};
    const float thinnest = WaveRing::kThinnest / static_cast<float>(WaveRing::kHalfThickness);

    // One frame: every segment reads it.
    std::vector<std::int16_t> one = guarded({-1000});
    ring.compute(one.data() + 1, one.data() + 1, 1, centre);
    for (int i = 0; i < WaveRing::kSegments; ++i) {
        ASSERT_EQ(ring.level(i), 1.0f) << i;
    }
    // Two frames: the first half of the ring shows the first, the second half the second.
    std::vector<std::int16_t> two = guarded({1000, 4000});
    ring.compute(two.data() + 1, two.data() + 1, 2, centre);
    EXPECT_EQ(ring.level(0), 0.25f);
    EXPECT_EQ(ring.level(255), 0.25f);
    EXPECT_EQ(ring.level(256), 1.0f);
    EXPECT_EQ(ring.level(511), 1.0f);

    // 1024 frames, two per segment; the right channel is loud only in segment 300, the left quiet except
    // for one frame too soft to show (below 0.6 pixels either side).
    std::vector<std::int16_t> left(1024, 8000);
    std::vector<std::int16_t> right(1024, 0);
    left[7] = 1; // segment 3 has only this and 0
    left[6] = 0;
    right[601] = -16000;
    std::vector<std::int16_t> l = guarded(left);
    std::vector<std::int16_t> r = guarded(right);
    ring.compute(l.data() + 1, r.data() + 1, 1024, centre);
    EXPECT_EQ(ring.level(300), 1.0f);
    EXPECT_EQ(ring.level(0), 0.5f);
    EXPECT_EQ(ring.level(511), 0.5f);
    EXPECT_EQ(ring.level(3), thinnest);

    // Points: outer at 65 + 50 g, inner at 65 - 50 g, clockwise from the top.
    EXPECT_EQ(ring.outer(128), (CPoint{140 + 90, 140}));
    EXPECT_EQ(ring.inner(128), (CPoint{140 + 40, 140}));
    EXPECT_EQ(ring.outer(0), (CPoint{140, 140 - 90}));
    EXPECT_EQ(ring.inner(0), (CPoint{140, 140 - 40}));
    EXPECT_EQ(ring.outer(512), ring.outer(0));

    // No data, no frames, or silence: the thinnest ring.
    const std::vector<std::int16_t> silence = guarded(std::vector<std::int16_t>(600, 0));
    for (auto [data, length] : {std::pair<const std::int16_t*, std::int32_t>{nullptr, 1000},
                                {silence.data() + 1, 600},
                                {silence.data() + 1, 0},
                                {silence.data() + 1, -7}}) {
        ring.compute(data, data, length, centre);
        for (int i = 0; i < WaveRing::kSegments; ++i) {
            ASSERT_EQ(ring.level(i), thinnest) << i;
        }
    }
    // One channel only.
    ring.compute(nullptr, two.data() + 1, 2, centre);
    EXPECT_EQ(ring.level(0), 0.25f);
}

} // namespace loop_display_test
