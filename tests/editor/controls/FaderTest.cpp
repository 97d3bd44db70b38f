// SPDX-License-Identifier: GPL-2.0-or-later
// The editor's faders on the real artwork, driven headless in an editor whose host callback records the
// edit gestures: handle geometry for given values and resolutions, the drawing (window under it, released
// and pressed handle), jump-to-click, Shift ten times finer with a new anchor each time Shift goes down,
// the right button as Shift, Control to the default, one begin and one end edit per drag, and the range
// conversions.
#include "toolkit/HostRecorder.h"
#include "toolkit/ToolkitFixture.h"

#include "editor/EditorLayout.h"
#include "editor/controls/Fader.h"
#include "toolkit/AEffGUIEditor.h"
#include "toolkit/CBitmap.h"

#include <cmath>
#include <memory>

using namespace kuvaro;

namespace {

// An editor that opens a headless frame of the collapsed window; the plug-in deletes it.
class WindowEditor : public RecordedEditor {
public:
    bool open(void* ptr) override {
        AEffGUIEditor::open(ptr);
        frame = new CFrame(CRect(0, 0, layout::kWindowWidth, layout::kCollapsedHeight), nullptr, this);
        return true;
    }
};

// The volume fader at its place, its value 0.5.
class VolumeFader : public ::testing::Test {
protected:
    VolumeFader() {
        HostRecorder::reset();
        editor->open(nullptr);
        frame = editor->getFrame();
        input = headlessBackendOf(frame);
        handle->setTransparentColor(layout::kTransparentColour);
        fader = new Fader(layout::faderRect(spot), &listener, Volum, layout::kFaderTravelTop,
                          layout::kFaderTravelBottom, handle, window, CPoint(spot.x, layout::kFaderTop));
        fader->setDefaultValue(0.25f);
        fader->setValue(0.5f);
        frame->addView(fader);
        run();
    }
    ~VolumeFader() override {
        handle->forget();
        window->forget();
    }
    void run() {
        input->run(*frame);
        frame->idle();
    }
    std::uint32_t screenAt(int x, int y) const { return input->getScreen().at(x, y); }
    // The values the listener heard, in order.
    std::vector<float> heard() const {
        std::vector<float> values;
        for (const auto& call : listener.calls) {
            values.push_back(call.value);
        }
        return values;
    }
    // The edit gestures the host saw, as +tag for a begin and -tag for an end.
    static std::vector<int> gestures() {
        std::vector<int> seen;
        for (const HostCall& call : HostRecorder::calls) {
            if (call.kind == HostCall::kBeginEdit) {
                seen.push_back(call.index);
            } else if (call.kind == HostCall::kEndEdit) {
                seen.push_back(-call.index);
            }
        }
        return seen;
    }
    // A press at the handle's middle row, as the fader takes it with jump-to-click.
    CPoint grip() const { return {spot.x + 11, fader->getHandleRect().top + 4}; }

    std::unique_ptr<WindowEditor> editorOwner = std::make_unique<WindowEditor>();
    WindowEditor* editor = editorOwner.get();
    CFrame* frame = nullptr;
    HeadlessBackend* input = nullptr;
    RecordingListener listener;
    CBitmap* handle = new CBitmap(kBitmapFaderHandle);
    CBitmap* window = new CBitmap(kBitmapBackground);
    const layout::FaderLayout spot = layout::kFaders[4];
    Fader* fader = nullptr;
};

constexpr float kPixel = 1.0f / 75.0f; // the travel 82 .. 157

} // namespace

TEST_F(VolumeFader, TheHandleSitsWhereTheValueAndTheResolutionPutIt) {
    const struct {
        float resolution; // 0: the default
        float value;
        int top;
    } cases[] = {
        {0, 1.0f, 82},      {0, 0.0f, 157},     {0, 0.5f, 119},    {0, 0.9f, 89}, {0, 2.0f, 82},
        {0, -1.0f, 157},    {0, NAN, 157},      {0, INFINITY, 82}, {4, 1.0f, 82}, {4, 0.5f, 107},
        {4, 0.3f, 132},     {4, 0.2f, 157},     {4, 0.0f, 157}, // four positions
        {1, 0.0f, 82},      {1, 0.7f, 82},                      // one position
        {1e30f, 0.5f, 119}, {1e30f, 0.0f, 157},                 // as fine as it gets
    };
    for (const auto& c : cases) {
        fader->setResolution(c.resolution > 0 ? c.resolution : 10000.0f);
        fader->setValue(c.value);
        const CRect r = fader->getHandleRect();
        EXPECT_EQ(r.top, c.top) << c.resolution << " " << c.value;
        EXPECT_EQ(r, CRect(CPoint(spot.x, c.top), 23, 10));
    }
    // Resolutions that make no positions are refused.
    fader->setResolution(4.0f);
    for (const float bad : {0.0f, -3.0f, 0.5f, NAN, INFINITY}) {
        fader->setResolution(bad);
        fader->setValue(0.5f);
        EXPECT_EQ(fader->getHandleRect().top, 107) << bad;
    }
    // An offset handle still stays on its travel.
    fader->setHandleOffset({1, 5});
    fader->setValue(1.0f);
    EXPECT_EQ(fader->getHandleRect(), CRect(CPoint(spot.x + 1, 87), 23, 10));
    fader->setValue(0.0f);
    EXPECT_EQ(fader->getHandleRect().top, 157);
}

TEST_F(VolumeFader, ItDrawsTheWindowUnderTheReleasedOrPressedHandle) {
    const kuvaro::Pixmap& film = handle->getPixmap();
    ASSERT_NE(film.at(11, 5), film.at(11, 15)); // the grip line: white released, lit pressed
    ASSERT_EQ(film.at(0, 0), 0xFFFF00FFu);
    const int top = fader->getHandleRect().top;
    EXPECT_EQ(screenAt(spot.x + 11, top + 5), film.at(11, 5));
    // The handle's transparent corner and the rest of the view show the window (the frame itself has
    // no background here: the fader draws it).
    EXPECT_EQ(screenAt(spot.x, top), window->getPixmap().at(spot.x, top));
    EXPECT_EQ(screenAt(spot.x + 11, 90), window->getPixmap().at(spot.x + 11, 90));
    EXPECT_EQ(screenAt(spot.x + 23, 160), window->getPixmap().at(spot.x + 23, 160));

    std::uint32_t whilePressed = 0;
    input->setObserver([&] {
        if (fader->isPressed()) {
            whilePressed = screenAt(spot.x + 11, fader->getHandleRect().top + 5);
        }
    });
    input->press(grip());
    input->release(grip());
    run();
    EXPECT_EQ(whilePressed, film.at(11, 15));
    EXPECT_FALSE(fader->isPressed());
    EXPECT_EQ(screenAt(spot.x + 11, fader->getHandleRect().top + 5), film.at(11, 5));
}

TEST_F(VolumeFader, AFillFilmCoversTheSideItIsSetTo) {
    auto* fill = new CBitmap(24, 85);
    for (int y = 0; y < 85; ++y) {
        for (int x = 0; x < 24; ++x) {
            fill->getPixmap().row(y)[x] = 0xFF00C000u;
        }
    }
    fader->setFillFilm(fill);
    fill->forget();
    frame->idle();
    EXPECT_EQ(screenAt(spot.x + 2, 160), 0xFF00C000u); // below the handle at 119
    EXPECT_EQ(screenAt(spot.x + 2, 90), window->getPixmap().at(spot.x + 2, 90));
    fader->setFillFromTop(true);
    frame->idle();
    EXPECT_EQ(screenAt(spot.x + 2, 90), 0xFF00C000u);
    EXPECT_EQ(screenAt(spot.x + 2, 160), window->getPixmap().at(spot.x + 2, 160));
}

TEST_F(VolumeFader, APressPutsTheHandlesMiddleUnderThePointerAndTheDragFollowsIt) {
    input->press({spot.x + 5, 120});
    input->move({spot.x + 5, 150});
    input->move({spot.x + 5, 400}); // past the bottom
    input->move({spot.x + 5, -50}); // past the top
    input->release({spot.x + 5, -50});
    run();
    // Top 116 = 120 - 4; top 146; then the limits.
    const std::vector<float> expected = {1.0f - 34 * kPixel, 1.0f - 64 * kPixel, 0.0f, 1.0f};
    ASSERT_EQ(heard().size(), expected.size());
    for (std::size_t i = 0; i < expected.size(); ++i) {
        EXPECT_NEAR(heard()[i], expected[i], 1e-6f) << i;
    }
    EXPECT_EQ(fader->getHandleRect().top, 82);
    EXPECT_EQ(gestures(), (std::vector<int>{Volum, -Volum}));
}

TEST_F(VolumeFader, ShiftDragsTenTimesFinerFromANewAnchorEachTimeItGoesDown) {
    const CPoint at = grip(); // y 123: the press itself moves the value to 1 - 37/75
    const float start = 1.0f - 37 * kPixel;
    input->press(at);
    input->press({at.x, at.y}, kLButton | kShift);      // Shift down: anchor here
    input->move({at.x, at.y + 30});                     // 30 pixels: a tenth of 30/75
    input->press({at.x, at.y + 30}, kLButton);          // Shift up: back under the pointer
    input->press({at.x, at.y + 30}, kLButton | kShift); // down again: a new anchor
    input->move({at.x, at.y + 20});
    input->release({at.x, at.y + 20});
    run();
    const float coarse = 1.0f - 67 * kPixel;
    const std::vector<float> expected = {start, start - 0.04f, coarse, coarse + 10 * kPixel / 10};
    ASSERT_EQ(heard().size(), expected.size());
    for (std::size_t i = 0; i < expected.size(); ++i) {
        EXPECT_NEAR(heard()[i], expected[i], 1e-5f) << i;
    }
    EXPECT_EQ(gestures(), (std::vector<int>{Volum, -Volum}));
}

TEST_F(VolumeFader, TheRightButtonIsAFineDragThatDoesNotJump) {
    const CPoint at{spot.x + 11, 140}; // well below the handle's middle
    input->press(at, kRButton);
    input->move({at.x, at.y + 30});
    input->release({at.x, at.y + 30});
    run();
    ASSERT_EQ(heard().size(), 1u);
    EXPECT_NEAR(heard()[0], 0.5f - 0.04f, 1e-5f);
    EXPECT_EQ(gestures(), (std::vector<int>{Volum, -Volum}));
}

TEST_F(VolumeFader, ControlPutsTheDefaultAtThePressOrDuringTheDrag) {
    input->click(grip(), kLButton | kControl);
    run();
    EXPECT_EQ(heard(), (std::vector<float>{0.25f}));
    EXPECT_TRUE(gestures().empty()); // a click, not a drag
    EXPECT_EQ(fader->getHandleRect().top, 138);

    listener.calls.clear();
    fader->setValue(0.9f);
    input->press(grip());
    input->press(grip(), kLButton | kControl);
    input->press({grip().x, 100}, kLButton);
    input->release({grip().x, 100});
    run();
    ASSERT_EQ(heard().size(), 3u);
    EXPECT_EQ(heard()[1], 0.25f);
    EXPECT_NEAR(heard()[2], 1.0f - 14 * kPixel, 1e-6f);
    EXPECT_EQ(gestures(), (std::vector<int>{Volum, -Volum}));
}

TEST_F(VolumeFader, OnlyTheHandleTakesThePressWithoutJumpToClickAndItKeepsItsGrip) {
    fader->setJumpToClick(false);
    input->click({spot.x + 11, 90}); // above the handle at 119 .. 128
    input->click({spot.x + 11, 120}, kMButton);
    run();
    EXPECT_TRUE(listener.calls.empty());
    EXPECT_TRUE(gestures().empty());

    input->press({spot.x + 11, 126}); // 7 below the handle's top at 119
    input->move({spot.x + 11, 136});
    input->release({spot.x + 11, 136});
    run();
    // The handle's top stays 7 above the pointer: 119, then 129.
    ASSERT_EQ(heard().size(), 2u);
    EXPECT_NEAR(heard()[0], 1.0f - 37 * kPixel, 1e-6f);
    EXPECT_NEAR(heard()[1], 1.0f - 47 * kPixel, 1e-6f);
    EXPECT_EQ(gestures(), (std::vector<int>{Volum, -Volum}));

    fader->setMouseEnabled(false);
    input->click({spot.x + 11, 132});
    run();
    EXPECT_EQ(gestures().size(), 2u);
}

TEST_F(VolumeFader, RealValuesSnapToTheNearestStepOfTheRange) {
    const struct {
        float minimum, maximum;
        int steps;
        float value;
        float real;
    } cases[] = {
        {0, 10, 10, 0.3f, 3},     {0, 10, 10, 0.34f, 3},   {0, 10, 10, 0.36f, 4},
        {0, 10, 10, 1.0f, 10},    {0, 10, 10, 0.0f, 0},    {60, 240, 180, 0.5f, 150},
        {-12, 12, 24, 0.25f, -6}, {0, 10, 0, 0.33f, 3.3f}, // no steps
        {5, 5, 4, 0.7f, 5},                                // an empty range
    };
    for (const auto& c : cases) {
        fader->setRange(c.minimum, c.maximum, c.steps);
        fader->setValue(c.value);
        EXPECT_NEAR(fader->getRealValue(), c.real, 1e-5f) << c.minimum << ".." << c.maximum << " " << c.value;
    }

    fader->setRange(0, 10, 10);
    const struct {
        float real;
        float value;
    } back[] = {{2.5f, 0.25f}, {20, 1.0f}, {-5, 0.0f}, {NAN, 0.0f}, {INFINITY, 1.0f}};
    for (const auto& b : back) {
        fader->setRealValue(b.real);
        EXPECT_FLOAT_EQ(fader->getValue(), b.value) << b.real;
    }
    fader->setRange(NAN, 3, 3); // refused: the range stays 0..10
    fader->setRealValue(5);
    EXPECT_FLOAT_EQ(fader->getValue(), 0.5f);
    fader->setRange(5, 5, 1);
    fader->setRealValue(7);
    EXPECT_EQ(fader->getValue(), 0.0f);
}
