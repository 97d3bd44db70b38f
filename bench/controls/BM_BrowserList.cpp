// SPDX-License-Identifier: GPL-2.0-or-later
// The lower panel's costs in a headless window on the real artwork: drawing the sample list's 24 cells,
// one wheel step of the content list (the list and its scroll bar redrawn), and one pointer move of a drag
// over the keyboard (the picture under the icon put back, 'OVER' answered, the icon drawn).
#include "editor/EditorLayout.h"
#include "editor/controls/BrowserList.h"
#include "editor/controls/KeyButton.h"
#include "editor/controls/KeyboardView.h"
#include "editor/controls/LayoutControls.h"
#include "toolkit/BitmapSet.h"
#include "toolkit/CFrame.h"
#include "toolkit/headless/HeadlessBackend.h"

#include <benchmark/benchmark.h>

#include <array>
#include <cstdio>
#include <vector>

namespace {

namespace layout = kuvaro::layout;

// A headless frame with its artwork and a stock of 512 item names, shared by the benchmarks below.
// The order of the members matters: input is taken from the frame, so the frame must be
// initialised first. The names are sized once and not resized, so pointers into them stay valid as
// long as the window lives.
struct Window {
    Window()
        : frame(new CFrame(CRect(0, 0, layout::kWindowWidth, layout::kExpandedHeight), nullptr, nullptr)),
          input(*kuvaro::headlessBackendOf(frame)), names(512) {
        bitmaps.load(layout::kFirstBitmap, layout::kBitmapsLoaded, layout::kTransparentColour);
        frame->setBackground(bitmaps[layout::kFrameBackground]);
        for (std::size_t i = 0; i < names.size(); ++i) {
            std::snprintf(names[i].data(), names[i].size(), "Loop number %d", static_cast<int>(i % 1000));
        }
    }
    // The frame goes in the destructor's body, before the members are destroyed, so the bitmaps
    // and names are still there while it is torn down.
    ~Window() { delete frame; }

    // Builds one of the layout's lists with the first `count` names, so count may be at most 512.
    // The item's number is cut to a byte: item 256 carries 0 again.
    BrowserList* list(int which, int count, std::uint8_t kind) {
        BrowserList* made = kuvaro::makeLayoutList(which, nullptr, bitmaps);
        for (int i = 0; i < count; ++i) {
            made->addItem(names[static_cast<std::size_t>(i)].data(), static_cast<std::uint8_t>(i), kind);
        }
        made->setSelection(4, 0);
        frame->addView(made);
        return made;
    }

    // The keyboard view over its keys, taking drags from `samples`.
    void keyboard(const BrowserList* samples) {
        auto* view = new KeyboardView({198, 372, 478, 408}, nullptr, layout::kTagKeyboard);
        view->setDragSources(nullptr, samples);
        frame->addView(view);
        // Two passes fix the order in which the keys are added: pass 0 takes the black ones, pass
        // 1 the white ones. The view and the frame both receive them in that order.
        for (int pass = 0; pass < 2; ++pass) {
            for (int i = 0; i < layout::kKeyCount; ++i) {
                const layout::KeyGeometry g = layout::keyGeometry(i);
                if (g.black == (pass == 0)) {
                    auto* key = new KeyButton(g.rect, nullptr, layout::kTagFirstKey + i, bitmaps[g.bitmap]);
                    key->setColumn(g.column);
                    key->setTransparency(true);
                    // The key is registered twice: with the keyboard view, and with the frame as a
                    // view of its own.
                    view->addKey(key);
                    frame->addView(key);
                }
            }
        }
    }

    CFrame* frame;
    kuvaro::HeadlessBackend& input;
    BitmapSet bitmaps;
    std::vector<std::array<char, kItemNameSize>> names;
};

// Redraws the list directly, with no event handling in the timing; counting 24 items per iteration
// gives a rate in cells.
void BM_DrawSampleList(benchmark::State& state) {
    Window window;
    BrowserList* samples = window.list(layout::kSampleList, 24, kItemSample);
    for (auto _ : state) {
        samples->redraw();
    }
    state.SetItemsProcessed(state.iterations() * 24);
}
BENCHMARK(BM_DrawSampleList)->Unit(benchmark::kMicrosecond);

void BM_WheelStepContentList(benchmark::State& state) {
    Window window;
    BrowserList* content = window.list(layout::kContentList, 512, kItemCategory);
    // The wheel handler is called directly rather than through the backend, so it needs a context
    // of its own, here one drawing into the frame's screen picture.
    CDrawContext context(window.frame, &window.frame->getScreenPicture());
    float direction = -1.0f;
    for (auto _ : state) {
        content->onWheel(&context, {60, 440}, direction);
        // Turns round at either end: row 0, or row 506, the last first row when six are in view.
        // Otherwise the list would stop at its end and the later steps would have nothing to
        // scroll.
        if (content->getFirstVisible() == 0 || content->getFirstVisible() == 512 - 6) {
            direction = -direction;
        }
    }
}
BENCHMARK(BM_WheelStepContentList)->Unit(benchmark::kMicrosecond);

void BM_DragMoveOverKeyboard(benchmark::State& state) {
    Window window;
    BrowserList* samples = window.list(layout::kSampleList, 24, kItemSample);
    window.keyboard(samples);
    constexpr int kMoves = 200;
    for (auto _ : state) {
        // The press falls on the sample list, which the keyboard accepts as a drag source. The
        // press, the 200 moves and the release are all entered before run, so one iteration is one
        // complete drag.
        window.input.press({230, 450}, kLButton);
        for (int i = 0; i < kMoves; ++i) {
            // x runs from 250 to 349 and y from 380 to 399, inside the keyboard's rectangle.
            // Consecutive points always differ: move 19 is at (269, 399), move 20 at (270, 380).
            window.input.move({250 + i % 100, 380 + i % 20});
        }
        window.input.release({300, 480}, kShift); // let go with Shift: no drop
        window.input.run(*window.frame);
    }
    // The rate is per move, with the cost of the press and release spread over the 200 moves.
    state.SetItemsProcessed(state.iterations() * kMoves);
}
BENCHMARK(BM_DragMoveOverKeyboard)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
