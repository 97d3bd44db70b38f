// SPDX-License-Identifier: GPL-2.0-or-later
// How long the host's audio goes silent while the user works in the editor: an audio thread renders blocks
// of 512 frames at the pace of 44.1 kHz while the editor (headless, on the demo library) applies the
// time-stretch settings to every slot with the finer engine (the process switch with Alt and Control), or
// fills the browse bank with another sub-category (a double-click). A block the guard silences renders
// nothing; gap_ms is the longest stretch of such blocks (0 when none was silenced), silenced_blocks how many
// there were per action, op_ms what the action took.
#include "bench/editor/EditorBench.h"
#include "toolkit/CTextEdit.h"

#include <benchmark/benchmark.h>

#include <atomic>
#include <chrono>
#include <thread>
#include <vector>

namespace kuvaro::bench {
namespace {

using Clock = std::chrono::steady_clock;

constexpr int kBlockFrames = 512;
constexpr double kBlockSeconds = kBlockFrames / 44100.0;

// Renders blocks at the pace of real time on its own thread and keeps the longest run of silenced ones.
class AudioThread {
public:
    explicit AudioThread(PlayerPlugin& plugin)
        : plugin(plugin), buffers(8, std::vector<float>(kBlockFrames)) {
        for (auto& b : buffers) {
            pointers.push_back(b.data());
        }
        thread = std::thread([this] { run(); });
    }
    ~AudioThread() {
        running = false;
        thread.join();
    }
    void resetGap() {
        longestGap.store(0.0);
        silenced.store(0);
    }
    double gapMs() const { return longestGap.load() * 1000.0; }
    int silencedBlocks() const { return silenced.load(); }

private:
    void run() {
        auto next = Clock::now();
        bool inGap = false;
        Clock::time_point gapStart;
        while (running) {
            const auto started = Clock::now();
            plugin.processReplacing(nullptr, pointers.data(), kBlockFrames);
            const bool skipped = plugin.instrument().audioGuard().skipped();
            if (skipped) {
                silenced.fetch_add(1);
            }
            if (skipped && !inGap) {
                inGap = true;
                gapStart = started;
            } else if (!skipped && inGap) {
                inGap = false;
                const double gap = std::chrono::duration<double>(started - gapStart).count();
                if (gap > longestGap.load()) {
                    longestGap.store(gap);
                }
            }
            next += std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(kBlockSeconds));
            std::this_thread::sleep_until(next);
        }
    }

    PlayerPlugin& plugin;
    std::vector<std::vector<float>> buffers;
    std::vector<float*> pointers;
    std::atomic<bool> running{true};
    std::atomic<double> longestGap{0.0};
    std::atomic<int> silenced{0};
    std::thread thread;
};

// Runs `action(round)` once per iteration while the audio thread renders, and reports the gaps it caused.
template <typename Action> void measureGaps(benchmark::State& state, EditorBench& bench, Action&& action) {
    AudioThread audio(*bench.plugin);
    double gap = 0.0;
    double took = 0.0;
    int blocks = 0;
    int round = 0;
    for (auto _ : state) {
        audio.resetGap();
        const auto start = Clock::now();
        action(round++);
        took += std::chrono::duration<double, std::milli>(Clock::now() - start).count();
        // The block after the action shows whether it ended a gap.
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
        gap = std::max(gap, audio.gapMs());
        blocks += audio.silencedBlocks();
    }
    state.counters["gap_ms"] = gap;
    state.counters["op_ms"] = took / static_cast<double>(state.iterations());
    state.counters["silenced_blocks"] = blocks / static_cast<double>(state.iterations());
}

void BM_AudioGapProcessSwitchFinerEngine(benchmark::State& state) {
    EditorBench bench;
    if (!bench.ready || !bench.openRow("Drums") || !bench.openRow("Breakbeat")) {
        state.SkipWithError("the demo library is not built (cmake --build . --target demo_content)");
        return;
    }
    auto* tempo = dynamic_cast<CTextEdit*>(bench.view(layout::kTagTempo));
    measureGaps(state, bench, [&](int round) {
        // Another tempo each time, so that every round converts.
        tempo->setText(round % 2 ? "100.00" : "110.00");
        bench.click(bench.centreOf(layout::kTagProcess), kLButton | kAlt | kControl);
    });
}
BENCHMARK(BM_AudioGapProcessSwitchFinerEngine)->Iterations(3)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_AudioGapSubCategoryChosen(benchmark::State& state) {
    EditorBench bench;
    if (!bench.ready || !bench.openRow("Drums")) {
        state.SkipWithError("the demo library is not built (cmake --build . --target demo_content)");
        return;
    }
    measureGaps(state, bench, [&](int round) { bench.openRow(round % 2 ? "Breakbeat" : "Funk"); });
}
BENCHMARK(BM_AudioGapSubCategoryChosen)->Iterations(6)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace
} // namespace kuvaro::bench

BENCHMARK_MAIN();
