// SPDX-License-Identifier: GPL-2.0-or-later
// The loop display's costs: the ring from a 10-second stereo sample, a redraw from the cached picture, a
// redraw that builds it again, and one step of a marker drag (alone, and with the redraw it causes).
#include "editor/EditorLayout.h"
#include "editor/controls/LoopDisplay.h"
#include "toolkit/BitmapSet.h"
#include "toolkit/CDrawContext.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdint>
#include <vector>

namespace {

namespace layout = kuvaro::layout;

constexpr std::int32_t kFrames = 441000; // 10 s at 44.1 kHz

// A stereo sample as a loaded sample lays it out: per channel one guard value, the frames, two guards.
struct StereoSample {
    std::vector<std::int16_t> block = std::vector<std::int16_t>(2 * (kFrames + 3));
    StereoSample() {
        for (std::int32_t i = 0; i < kFrames; ++i) {
            const double envelope = std::exp(-static_cast<double>(i % 22050) / 6000.0);
            block[static_cast<std::size_t>(1 + i)] =
                static_cast<std::int16_t>(30000 * envelope * std::sin(i * 0.031));
            block[static_cast<std::size_t>(kFrames + 4 + i)] =
                static_cast<std::int16_t>(30000 * envelope * std::sin(i * 0.017));
        }
    }
    const std::int16_t* left() const { return block.data() + 1; }
    const std::int16_t* right() const { return left() + kFrames + 3; }
};

// The display with its artwork on a window-sized picture, drawn as the frame would draw it.
struct DisplayBench {
    BitmapSet bitmaps;
    LoopDisplay* display;
    kuvaro::Pixmap screen{layout::kWindowWidth, layout::kCollapsedHeight};
    CDrawContext context{nullptr, &screen};
    StereoSample sample;

    DisplayBench() {
        bitmaps.load(layout::kFirstBitmap, layout::kBitmapsLoaded, layout::kTransparentColour);
        const CRect rect = layout::kViews[0].rect;
        display = new LoopDisplay(rect, nullptr, layout::kTagDisplay, layout::kDisplay, bitmaps);
        display->setWaveform(sample.left(), sample.right(), kFrames, rect.width() / 2, rect.height() / 2);
        display->setStart(0.7f);
        display->setEnd(0.3f);
        display->setPlayPosition(0.4f);
        context.setClipRect(rect);
        display->draw(&context);
    }
    ~DisplayBench() { display->forget(); }
};

void BM_SetWaveform10sStereo(benchmark::State& state) {
    DisplayBench bench;
    for (auto _ : state) {
        bench.display->setWaveform(bench.sample.left(), bench.sample.right(), kFrames, 140, 140);
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * kFrames);
}
BENCHMARK(BM_SetWaveform10sStereo)->Unit(benchmark::kMicrosecond);

void BM_DrawCached(benchmark::State& state) {
    DisplayBench bench;
    for (auto _ : state) {
        bench.display->draw(&bench.context);
        benchmark::ClobberMemory();
    }
    if (bench.display->getStaticBuilds() != 1) {
        state.SkipWithError("the cached picture was rebuilt");
    }
}
BENCHMARK(BM_DrawCached)->Unit(benchmark::kMicrosecond);

void BM_DrawRebuilding(benchmark::State& state) {
    DisplayBench bench;
    for (auto _ : state) {
        bench.display->dropStaticPicture();
        bench.display->draw(&bench.context);
        benchmark::ClobberMemory();
    }
}
BENCHMARK(BM_DrawRebuilding)->Unit(benchmark::kMicrosecond);

// A drag of the start marker between two pointer positions, so that every step changes it; range(0) 1
// also draws the picture the step asks for.
void BM_DragStep(benchmark::State& state) {
    DisplayBench bench;
    const bool draws = state.range(0) != 0;
    const CRect rect = layout::kViews[0].rect;
    const CPoint centre(rect.left + rect.width() / 2, rect.top + rect.height() / 2);
    // The start (0.7) handle at radius 125, then two points further round that snap to different grid points.
    const double pressAngle = (0.7 + 1.5 / 70.0) * 2.0 * 3.14159265358979;
    auto at = [&](double angle) {
        return CPoint(centre.x + static_cast<int>(125 * std::sin(angle)),
                      centre.y - static_cast<int>(125 * std::cos(angle)));
    };
    const std::optional<kuvaro::MarkerDrag> drag = bench.display->beginDrag(at(pressAngle));
    if (!drag) {
        state.SkipWithError("the press missed the start marker");
        return;
    }
    const CPoint targets[2] = {at(pressAngle + 0.5), at(pressAngle + 1.0)};
    int next = 0;
    for (auto _ : state) {
        if (!bench.display->dragTo(*drag, targets[next], &bench.context)) {
            state.SkipWithError("a step changed nothing");
            break;
        }
        if (draws) {
            bench.display->draw(&bench.context);
        }
        next ^= 1;
        benchmark::ClobberMemory();
    }
}
BENCHMARK(BM_DragStep)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);

} // namespace

BENCHMARK_MAIN();
