// SPDX-License-Identifier: GPL-2.0-or-later
// Restoring a program whose 48 slots name 48 different conversions of one stereo loop (2 s at 44.1 kHz, 48
// tempos, one band): all slots at once, converted side by side, against the same slots acquired one by one.
#include "content/ContentLibrary.h"
#include "content/ConversionPool.h"
#include "content/ZbkWriter.h"

#include <benchmark/benchmark.h>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <unistd.h>

namespace kuvaro {
namespace {

constexpr std::size_t kLoopFrames = 2 * 44100;

class ContentFolder {
public:
    ContentFolder() {
        std::string pattern = (std::filesystem::temp_directory_path() / "kuvaro-bench-XXXXXX").string();
        path_ = ::mkdtemp(pattern.data()) ? pattern : std::string();
        std::vector<std::int16_t> left(kLoopFrames), right(kLoopFrames);
        // A beat is 22050 frames, so the 88200 frames hold exactly four beats, and the 110 Hz tone
        // completes 220 whole cycles: the loop's end meets its start without a jump.
        for (std::size_t f = 0; f < kLoopFrames; ++f) {
            // A decaying click every beat at 120 BPM over a low tone.
            const double beat = static_cast<double>(f % 22050) / 44100.0;
            // The two parts add up to at most 0.7, or about 22937 after scaling, so neither
            // channel can overflow 16 bits. After a beat of 0.5 s the click has decayed by
            // exp(-20), practically to silence.
            const double v = 0.5 * std::exp(-beat * 40.0) * std::sin(2.0 * M_PI * 1500.0 * beat) +
                             0.2 * std::sin(2.0 * M_PI * 110.0 * static_cast<double>(f) / 44100.0);
            left[f] = static_cast<std::int16_t>(std::lround(v * 32767.0));
            right[f] = static_cast<std::int16_t>(std::lround(-v * 32767.0));
        }
        ZbkWriter writer;
        writer.addCategory("Loops");
        writer.addSubCategory(0, "One");
        writer.addSample(0, 0, {"loop", 120.0f, 44100, false}, {left, right});
        writer.write(path_ + "/KUVARO-DEMO.zbk");
        ::setenv("KUVARO_CONTENT_PATH", path_.c_str(), 1);
    }
    ~ContentFolder() {
        // The error code keeps a failed removal from throwing out of the destructor.
        std::error_code ignored;
        std::filesystem::remove_all(path_, ignored);
    }

private:
    std::string path_;
};

double peakResidentMiB() {
    std::ifstream status("/proc/self/status");
    for (std::string line; std::getline(status, line);) {
        if (line.rfind("VmHWM:", 0) == 0) {
            return std::stod(line.substr(6)) / 1024.0; // in kB
        }
    }
    return 0.0;
}

void BM_Restore48ConvertedSlots(benchmark::State& state) {
    const bool together = state.range(0) != 0;
    ContentFolder folder;
    Program program{};
    AudioGuard guard;
    auto content = std::make_unique<ContentLibrary>(program, guard, ContentHooks{});
    content->readContentPath();
    if (!content->locateContent()) {
        state.SkipWithError("content file not readable");
        return;
    }
    for (int slot = 0; slot < kSlotCount; ++slot) {
        SlotSelection& selection = program.selections[slot];
        selection = emptySelection();
        selection.category = selection.subCategory = selection.sample = 0;
        selection.tempo = 96.0f + static_cast<float>(slot); // 48 different conversions
    }
    for (auto _ : state) {
        if (together) {
            content->acquireSlotSamples();
        } else {
            for (const SlotSelection& selection : program.selections) {
                content->acquireSample(selection);
            }
        }
        state.PauseTiming();
        content->releaseSlotSamples();
        state.ResumeTiming();
    }
    state.SetLabel(together ? "side by side" : "one by one");
    // The process's peak resident memory so far: run one case alone (--benchmark_filter) to read it for that
    // case. Side by side, the pool runs no more conversions at once than the processors the process may use
    // (taskset narrows them) and the memory budget allow.
    state.counters["peak_rss_MiB"] = peakResidentMiB();
    state.counters["threads"] = static_cast<double>(conversionThreads(kSlotCount));
}

// Wall-clock time is what shows the gain of converting side by side: CPU time would not show how
// long the caller waits.
BENCHMARK(BM_Restore48ConvertedSlots)->Arg(1)->Arg(0)->Unit(benchmark::kSecond)->UseRealTime()->Iterations(2);

} // namespace
} // namespace kuvaro

BENCHMARK_MAIN();
