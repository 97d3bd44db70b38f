// SPDX-License-Identifier: GPL-2.0-or-later
// What the editor's window costs on the demo library: opening it expanded (every view built, the lists
// filled, everything drawn once), a full redraw, the idle cycle with nothing changed and with a voice moving
// the play position of the slot on show, and one step of a marker drag with the redraw it causes. The full
// redraw and the moving play position are measured at 100 % and at 200 % (the argument).
#include "bench/editor/EditorBench.h"
#include "editor/controls/LoopDisplay.h"

#include <benchmark/benchmark.h>

namespace kuvaro::bench {
namespace {

// The demo library's drum breaks in the browse bank, the first one on show.
bool showBreak(EditorBench& bench, benchmark::State& state) {
    if (!bench.ready || !bench.openRow("Drums") || !bench.openRow("Breakbeat")) {
        state.SkipWithError("the demo library is not built (cmake --build . --target demo_content)");
        return false;
    }
    bench.editor->selectSlot(0);
    bench.run();
    return true;
}

void BM_OpenExpandedEditor(benchmark::State& state) {
    EditorBench bench;
    if (!showBreak(bench, state)) {
        return;
    }
    for (auto _ : state) {
        state.PauseTiming();
        bench.editor->close();
        state.ResumeTiming();
        bench.open();
        bench.editor->idle();
    }
}
BENCHMARK(BM_OpenExpandedEditor)->Unit(benchmark::kMillisecond);

void BM_FullRedraw(benchmark::State& state) {
    EditorBench bench(static_cast<int>(state.range(0)));
    if (!showBreak(bench, state)) {
        return;
    }
    CFrame* frame = bench.editor->getFrame();
    for (auto _ : state) {
        frame->redraw();
        frame->present();
    }
}
BENCHMARK(BM_FullRedraw)->Arg(100)->Arg(200)->Unit(benchmark::kMillisecond);

void BM_IdleNothingChanged(benchmark::State& state) {
    EditorBench bench;
    if (!showBreak(bench, state)) {
        return;
    }
    for (auto _ : state) {
        bench.editor->idle();
    }
}
BENCHMARK(BM_IdleNothingChanged)->Unit(benchmark::kMillisecond);

// A note of the slot on show is held; between idles a block renders and 60 ms pass on the window's clock,
// so that every idle moves the sweep.
void BM_IdleMovingPlayPosition(benchmark::State& state) {
    EditorBench bench(static_cast<int>(state.range(0)));
    if (!showBreak(bench, state)) {
        return;
    }
    bench.midi(0x90, 36, 100);
    auto* display = dynamic_cast<LoopDisplay*>(bench.view(layout::kTagDisplay));
    const int builds = display->getStaticBuilds();
    for (auto _ : state) {
        state.PauseTiming();
        bench.render(2646); // 60 ms at 44.1 kHz
        bench.editor->wait(60);
        state.ResumeTiming();
        bench.editor->idle();
    }
    state.counters["sweep_redraws"] = benchmark::Counter(
        static_cast<double>(display->getStaticBuilds() - builds), benchmark::Counter::kAvgIterations);
}
BENCHMARK(BM_IdleMovingPlayPosition)->Arg(100)->Arg(200)->Unit(benchmark::kMillisecond);

// The end marker dragged back and forth by a few degrees: the new markers, the listener writing End to the
// slot, and the display drawn again.
void BM_MarkerDragStep(benchmark::State& state) {
    EditorBench bench;
    if (!showBreak(bench, state)) {
        return;
    }
    auto* display = dynamic_cast<LoopDisplay*>(bench.view(layout::kTagDisplay));
    const CRect r = display->getViewSize();
    const CPoint centre((r.left + r.right) / 2, (r.top + r.bottom) / 2);
    // The end marker at the top (end 1.0): its hit zone lies just anticlockwise of it.
    const std::optional<MarkerDrag> drag = display->beginDrag({centre.x - 16, centre.y - 124});
    if (!drag) {
        state.SkipWithError("no marker under the press");
        return;
    }
    const CPoint points[] = {{centre.x - 60, centre.y - 110}, {centre.x - 90, centre.y - 88}};
    CDrawContext context(bench.editor->getFrame(), &bench.editor->getFrame()->getScreenPicture());
    int step = 0;
    for (auto _ : state) {
        display->dragTo(*drag, points[step++ % 2], &context);
        bench.editor->getFrame()->idle();
    }
}
BENCHMARK(BM_MarkerDragStep)->Unit(benchmark::kMillisecond);

} // namespace
} // namespace kuvaro::bench

BENCHMARK_MAIN();
