// SPDX-License-Identifier: GPL-2.0-or-later
// A project that reopens: the demo song's program restored (setChunk) into a new plug-in instance, after an
// instance before it restored the same program. With converted audio kept in a cache folder the second
// restore reads it back; without (KUVARO_CACHE=off, the plug-in as it was) it converts every slot again.
#include "formats/vst2/PlayerPlugin.h"
#include "record/ProgramFile.h"
#include "support/QuietHost.h"
#include "support/TempFolder.h"

#include <benchmark/benchmark.h>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <system_error>
#include <vector>

namespace kuvaro {
namespace {

std::vector<unsigned char> demoSongChunk() {
    std::ifstream in(std::string(KUVARO_DEMO_DIR) + "/demo-song.fxp", std::ios::binary);
    const std::vector<unsigned char> file{std::istreambuf_iterator<char>(in),
                                          std::istreambuf_iterator<char>()};
    if (file.size() < kProgramFileHeaderSize + kProgramSize) {
        return {};
    }
    return {file.begin() + kProgramFileHeaderSize, file.begin() + kProgramFileHeaderSize + kProgramSize};
}

std::uint64_t folderBytes(const std::string& folder) {
    std::uint64_t total = 0;
    std::error_code error;
    for (std::filesystem::directory_iterator it(folder, error), end; !error && it != end;
         it.increment(error)) {
        std::error_code ignored;
        total += it->file_size(ignored);
    }
    return total;
}

void BM_DemoSongRestoredAgain(benchmark::State& state) {
    const bool cached = state.range(0) != 0;
    std::vector<unsigned char> chunk = demoSongChunk();
    if (chunk.empty()) {
        state.SkipWithError("no demo song: build the demo_content target");
        return;
    }
    test::TempFolder scratch;
    ::setenv("KUVARO_CONTENT_PATH", (std::string(KUVARO_DEMO_DIR) + "/").c_str(), 1);
    ::setenv("XDG_CONFIG_HOME", scratch.file("config").c_str(), 1);
    ::setenv("XDG_CACHE_HOME", scratch.path().c_str(), 1);
    ::setenv("KUVARO_CACHE", cached ? "on" : "off", 1);
    ::unsetenv("DISPLAY");

    // The project as it was saved and opened the first time.
    {
        PlayerPlugin first(test::quietHost);
        first.setChunk(chunk.data(), static_cast<std::int32_t>(chunk.size()), false);
    }
    std::uint32_t hits = 0;
    int leftForLater = 0;
    for (auto _ : state) {
        state.PauseTiming();
        auto plugin = std::make_unique<PlayerPlugin>(test::quietHost);
        state.ResumeTiming();
        plugin->setChunk(chunk.data(), static_cast<std::int32_t>(chunk.size()), false);
        state.PauseTiming();
        hits = plugin->instrument().content().sampleCache().hits();
        leftForLater = plugin->instrument().content().awaitingCount();
        plugin.reset();
        state.ResumeTiming();
    }
    state.counters["conversions_from_cache"] = hits;
    // Slots setChunk left to the worker: none, for a song as the demo library makes them.
    state.counters["left_for_later"] = leftForLater;
    state.counters["cache_MiB"] = static_cast<double>(folderBytes(scratch.file("KUVARO"))) / (1 << 20);
    state.SetLabel(cached ? "cache on" : "cache off");
}

BENCHMARK(BM_DemoSongRestoredAgain)
    ->Arg(0)
    ->Arg(1)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->Iterations(3);

} // namespace
} // namespace kuvaro

BENCHMARK_MAIN();
