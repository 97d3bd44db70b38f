// SPDX-License-Identifier: GPL-2.0-or-later
// Filling the browse bank from a sub-category of 24 stereo loops (4 s at 44.1 kHz each), read at their own
// tempo so that nothing is converted: the file reading, unscrambling and table work alone.
#include "content/ContentLibrary.h"
#include "content/ZbkWriter.h"

#include <benchmark/benchmark.h>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <unistd.h>

namespace kuvaro {
namespace {

// At 44.1 kHz this is 176400 frames per channel for each loop.
constexpr std::size_t kLoopFrames = 4 * 44100;

class ContentFolder {
public:
    explicit ContentFolder(bool scrambled) {
        // mkdtemp overwrites the six X's in place, so the pattern must be a writable string; on
        // success it holds the real folder name.
        std::string pattern = (std::filesystem::temp_directory_path() / "kuvaro-bench-XXXXXX").string();
        path_ = ::mkdtemp(pattern.data()) ? pattern : std::string();
        ZbkWriter writer;
        writer.addCategory("Loops");
        writer.addSubCategory(0, "Twenty-four");
        for (int i = 0; i < kBankSize; ++i) {
            std::vector<std::int16_t> left(kLoopFrames), right(kLoopFrames);
            for (std::size_t f = 0; f < kLoopFrames; ++f) {
                // A ramp climbing 31 per frame and offset by the loop's number, so the 24 loops
                // differ. The mask keeps it within 0 to 32767, so it wraps after about 1057 frames
                // and its negation always fits 16 bits.
                left[f] = static_cast<std::int16_t>((f * 31 + static_cast<std::size_t>(i)) & 0x7FFF);
                right[f] = static_cast<std::int16_t>(-left[f]);
            }
            writer.addSample(0, 0, {"loop", 120.0f, 44100, scrambled}, {left, right});
        }
        writer.write(path_ + "/KUVARO-DEMO.zbk");
        ::setenv("KUVARO_CONTENT_PATH", path_.c_str(), 1);
    }
    ~ContentFolder() {
        // With an error code remove_all reports a failure instead of throwing, which a destructor
        // must not do.
        std::error_code ignored;
        std::filesystem::remove_all(path_, ignored);
    }

private:
    std::string path_;
};

void BM_BrowseBank24StereoLoops(benchmark::State& state) {
    // The folder must exist and its path be in the environment before readContentPath. Declared
    // first, it is also removed last, after the library is destroyed.
    ContentFolder folder(state.range(0) != 0);
    Program program{};
    AudioGuard guard;
    auto content = std::make_unique<ContentLibrary>(program, guard, ContentHooks{});
    content->readContentPath();
    if (!content->locateContent()) {
        state.SkipWithError("content file not readable");
        return;
    }
    for (auto _ : state) {
        content->selectSubCategory(0, 0); // releases the 24 loops and reads them again
        benchmark::DoNotOptimize(content->samples().entries[0].data);
    }
    // Three frames more than the loop are counted per channel: 24 x 176403 x 2 channels x 2 bytes
    // = 16934688 bytes per iteration.
    const double bytes = double(kBankSize) * double(kLoopFrames + 3) * 2 * sizeof(std::int16_t);
    state.SetBytesProcessed(static_cast<std::int64_t>(bytes) * state.iterations());
    // One iteration loads 24 x 4 = 96 seconds of audio; kIsRate divides the total by the elapsed
    // time.
    state.counters["audio_s_per_s"] =
        benchmark::Counter(double(kBankSize) * 4.0 * double(state.iterations()), benchmark::Counter::kIsRate);
    state.SetLabel(state.range(0) ? "scrambled" : "plain");
}

BENCHMARK(BM_BrowseBank24StereoLoops)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace
} // namespace kuvaro

BENCHMARK_MAIN();
