// SPDX-License-Identifier: GPL-2.0-or-later
// How long setChunk keeps the host's thread for chunks that ask for much conversion, and how long the worker
// takes after it until every slot has its audio: with the restore's share bounded (the plug-in as it is) and
// with everything done in setChunk (the restore's share unbounded, as the plug-in was).
//
// BM_BoundedRestore/case/bounded:
//   case 0: two 60-s stereo loops recorded at the ends of the tempos a recording may have (24 and 960 BPM),
//           each in 4 slots at the far ends of what they convert to (960 at 240, a time ratio of 4, shifted
//           by 0..3 semitones; 24 at 60, 62, 64, 66): 8 conversions, four of them to four minutes;
//   case 1: 48 slots, 48 conversions of 4-s stereo loops (each of 12 loops at four tempos).
// Counters: setchunk_s, the time setChunk took; ready_s, until the last slot's audio came in; converted_MiB,
// the converted audio then held; work_M, the conversion work the chunk asks for (ConversionEstimate::work).
#include "RestoreContent.h"
#include "content/SampleAdaptation.h"
#include "content/ZbkWriter.h"
#include "formats/vst2/PlayerPlugin.h"
#include "record/SlotParameters.h"
#include "support/QuietHost.h"
#include "support/TempFolder.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <cmath>
#include <cstdlib>
#include <memory>
#include <thread>
#include <vector>

namespace kuvaro {
namespace {

// Category 0: sub-category 0 the two long loops (24 and 960 BPM), sub-category 1 twelve 4-s loops.
class ContentFolder {
public:
    ContentFolder() {
        ZbkWriter writer;
        writer.addCategory("Loops");
        writer.addSubCategory(0, "Long");
        writer.addSubCategory(0, "Short");
        for (const float tempo : {24.0f, 960.0f}) {
            const std::size_t frames = 60 * 44100;
            writer.addSample(0, 0, {"long", tempo, 44100, false}, bench::stereoLoop(frames, tempo));
        }
        for (int i = 0; i < 12; ++i) {
            const float tempo = 100.0f + static_cast<float>(i);
            writer.addSample(0, 1, {"loop", tempo, 44100, false}, bench::stereoLoop(4 * 44100, tempo));
        }
        writer.write(folder_.file("KUVARO-DEMO.zbk"));
        bench::useContentFolder(folder_);
        ::setenv("KUVARO_CACHE", "off", 1);
    }

private:
    test::TempFolder folder_;
};

Program hostileState(int which) {
    Program state{};
    for (int slot = 0; slot < kSlotCount; ++slot) {
        writeSlotDefaults(state, slot);
        state.selections[slot] = emptySelection();
    }
    const auto select = [&](int slot, int sub, int sample, float tempo, int transpose = 0) {
        SlotSelection& s = state.selections[slot];
        s.category = 0;
        s.subCategory = static_cast<std::int8_t>(sub);
        s.sample = static_cast<std::int8_t>(sample);
        s.tempo = tempo;
        s.transpose = transpose;
    };
    if (which == 0) {
        for (int i = 0; i < 4; ++i) {
            select(kUserBankFirst + i, 0, 1, 240.0f, i);
            select(kUserBankFirst + 4 + i, 0, 0, 60.0f + 2.0f * static_cast<float>(i));
        }
    } else {
        for (int slot = 0; slot < kSlotCount; ++slot) {
            select(slot, 1, slot % 12, 80.0f + 20.0f * static_cast<float>(slot / 12));
        }
    }
    return state;
}

void BM_BoundedRestore(benchmark::State& state) {
    const int which = static_cast<int>(state.range(0));
    const bool bounded = state.range(1) != 0;
    ContentFolder folder;
    const Program chunk = hostileState(which);
    double setChunkSeconds = 0.0, readySeconds = 0.0, convertedMiB = 0.0, work = 0.0;
    for (auto _ : state) {
        auto plugin = std::make_unique<PlayerPlugin>(test::quietHost);
        plugin->resume();
        if (!bounded) {
            plugin->instrument().content().setRestoreWork(UINT64_MAX);
        }
        Program copy = chunk;
        const auto start = std::chrono::steady_clock::now();
        plugin->setChunk(&copy, sizeof copy, false);
        const auto returned = std::chrono::steady_clock::now();
        while (plugin->instrument().content().awaitingCount() > 0) {
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        const auto ready = std::chrono::steady_clock::now();
        setChunkSeconds = std::chrono::duration<double>(returned - start).count();
        readySeconds = std::chrono::duration<double>(ready - start).count();
        convertedMiB =
            static_cast<double>(plugin->instrument().content().convertedAudio().held()) / (1 << 20);
        work = 0.0;
        for (const SlotSelection& s : chunk.selections) {
            if (const SampleRecord* record =
                    plugin->instrument().content().catalogue().sample(s.category, s.subCategory, s.sample)) {
                work += static_cast<double>(estimateConversion(*record, s).work);
            }
        }
        state.SetIterationTime(setChunkSeconds);
    }
    state.counters["setchunk_s"] = setChunkSeconds;
    state.counters["ready_s"] = readySeconds;
    state.counters["converted_MiB"] = convertedMiB;
    // The conversion work the chunk asks for, in the units of the restore's share (millions).
    state.counters["work_M"] = work / 1e6;
    state.SetLabel(
        std::string(which == 0 ? "two 60-s loops at the tempo extremes" : "48 distinct 4-s slots") +
        (bounded ? ", bounded" : ", all in setChunk"));
}

BENCHMARK(BM_BoundedRestore)
    ->ArgsProduct({{0, 1}, {1, 0}})
    ->Unit(benchmark::kSecond)
    ->UseManualTime()
    ->Iterations(1);

} // namespace
} // namespace kuvaro

BENCHMARK_MAIN();
