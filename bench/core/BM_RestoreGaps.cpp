// SPDX-License-Identifier: GPL-2.0-or-later
// What a state restore and a browse-bank change cost the host: the time setChunk takes, and the longest gap
// in the audio (blocks the guard made the plug-in skip) while an audio thread renders 256-frame blocks at
// their real pace beside it. The content is synthesised: one long stereo loop (10.7 s at 90 BPM, as long as
// the longest loop of the demo library) and a sub-category of 24 stereo loops of 4 s.
//
// BM_HostileChunk/slots/case: a 4064-byte chunk whose first `slots` slots name the long loop, each with a
// conversion of its own (the tempos differ by hundredths), at
//   case 0: tempo 5.625, a time ratio of 16 (the stretch engine's largest);
//   case 1: tempo 60 and 12 semitones 50 cents up (the most the editor lets a slot ask for);
//   case 2: tempo 60 and 24 semitones up.
// BM_RestoreUserBank: a chunk whose 24 user slots hold the 24 loops at 120 BPM (24 conversions).
// BM_BrowseBankChange: selectSubCategory to the 24 loops, at their own tempo (read, not converted).
// BM_FollowHostTempo: below.
#include "RestoreContent.h"
#include "content/ZbkWriter.h"
#include "formats/vst2/PlayerPlugin.h"
#include "instrument/HostTempo.h"
#include "support/QuietHost.h"
#include "support/TempFolder.h"

#include <benchmark/benchmark.h>

#include <atomic>
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <functional>
#include <string>
#include <thread>
#include <unistd.h>
#include <vector>

namespace kuvaro {
namespace {

constexpr std::size_t kLongFrames = 470400;
constexpr float kLongTempo = 90.0f;
constexpr std::size_t kLoopFrames = 4 * 44100;
constexpr std::int32_t kBlockFrames = 256;

// Category 0: sub-category 0 the long loop, sub-category 1 the 24 loops.
class ContentFolder {
public:
    ContentFolder() {
        ZbkWriter writer;
        writer.addCategory("Keys");
        writer.addSubCategory(0, "Long");
        writer.addSubCategory(0, "Loops");
        writer.addSample(0, 0, {"long", kLongTempo, 44100, false},
                         bench::stereoLoop(kLongFrames, kLongTempo));
        for (int i = 0; i < kBankSize; ++i) {
            const float tempo = 100.0f + static_cast<float>(i);
            writer.addSample(0, 1, {"loop", tempo, 44100, false}, bench::stereoLoop(kLoopFrames, tempo));
        }
        writer.write(folder_.file("KUVARO-DEMO.zbk"));
        bench::useContentFolder(folder_);
    }

private:
    test::TempFolder folder_;
};

// Cleared while a benchmark sets up what it times, so that only the timed operation's gaps are counted.
std::atomic<bool> countingGaps{true};

// Renders blocks at their real pace until stopped and keeps the longest run of blocks that rendered nothing:
// a skipped block leaves the control-tick countdown as it was and the guard's skipped flag set.
class AudioThread {
public:
    explicit AudioThread(OS& plugin) : plugin_(plugin), thread_([this] { run(); }) {}
    ~AudioThread() { stop(); }

    void stop() {
        if (thread_.joinable()) {
            stop_.store(true);
            thread_.join();
        }
    }
    double longestGapMs() const { return static_cast<double>(longestRun_) * kBlockFrames / 44100.0 * 1000.0; }
    double skippedBlocks() const { return static_cast<double>(skipped_); }
    double blocks() const { return static_cast<double>(blocks_); }

private:
    void run() {
        std::vector<std::vector<float>> buffers(8, std::vector<float>(kBlockFrames));
        float* outputs[8];
        for (int i = 0; i < 8; ++i) {
            outputs[i] = buffers[static_cast<std::size_t>(i)].data();
        }
        const auto period = std::chrono::duration<double>(kBlockFrames / 44100.0);
        auto next = std::chrono::steady_clock::now();
        long run = 0;
        while (!stop_.load()) {
            const float before = plugin_.instrument().engine().tickCountdown();
            plugin_.process(nullptr, outputs, kBlockFrames);
            ++blocks_;
            // The countdown to the next tick can come back to its value after a rendered block (the ticks lie
            // on a grid of whole frames); a block the guard kept out also leaves the guard's skipped flag.
            if (plugin_.instrument().engine().tickCountdown() == before &&
                plugin_.instrument().audioGuard().skipped() && countingGaps.load()) {
                ++skipped_;
                longestRun_ = std::max(longestRun_, ++run);
            } else {
                run = 0;
            }
            next += std::chrono::duration_cast<std::chrono::steady_clock::duration>(period);
            std::this_thread::sleep_until(next);
        }
    }

    OS& plugin_;
    std::atomic<bool> stop_{false};
    long longestRun_ = 0;
    long skipped_ = 0;
    long blocks_ = 0;
    std::thread thread_;
};

std::vector<unsigned char> chunkOf(OS& plugin) {
    void* data = nullptr;
    const std::int32_t size = plugin.getChunk(&data, false);
    const auto* bytes = static_cast<const unsigned char*>(data);
    return std::vector<unsigned char>(bytes, bytes + size);
}

SlotSelection* selectionsOf(std::vector<unsigned char>& chunk) {
    return reinterpret_cast<SlotSelection*>(chunk.data() + offsetof(Program, selections));
}

// One timed operation beside the audio thread, on a plug-in resumed with its browse bank filled.
void measure(benchmark::State& state, const std::function<void(PlayerPlugin&)>& operation,
             audioMasterCallback host = test::quietHost) {
    ContentFolder folder;
    double gap = 0.0, skipped = 0.0;
    for (auto _ : state) {
        state.PauseTiming();
        auto plugin = std::make_unique<PlayerPlugin>(host);
        plugin->resume();
        AudioThread audio(*plugin);
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
        state.ResumeTiming();
        operation(*plugin);
        state.PauseTiming();
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
        audio.stop();
        gap = std::max(gap, audio.longestGapMs());
        skipped = std::max(skipped, audio.skippedBlocks());
        state.ResumeTiming();
    }
    // The worst of the iterations.
    state.counters["longest_gap_ms"] = gap;
    state.counters["skipped_blocks"] = skipped;
}

void BM_HostileChunk(benchmark::State& state) {
    const int slots = static_cast<int>(state.range(0));
    const int hostile = static_cast<int>(state.range(1));
    measure(state, [&](PlayerPlugin& plugin) {
        state.PauseTiming();
        std::vector<unsigned char> chunk = chunkOf(plugin);
        SlotSelection* selections = selectionsOf(chunk);
        for (int slot = 0; slot < slots; ++slot) {
            SlotSelection& s = selections[slot];
            s = emptySelection();
            s.category = s.subCategory = s.sample = 0;
            s.tempo = (hostile == 0 ? kLongTempo / 16.0f : 60.0f) + 0.01f * static_cast<float>(slot);
            s.transpose = hostile == 0 ? 0 : (hostile == 1 ? 12 : 24);
            s.fineTune = hostile == 1 ? 50 : 0;
        }
        state.ResumeTiming();
        plugin.setChunk(chunk.data(), static_cast<std::int32_t>(chunk.size()), false);
    });
    state.SetLabel(hostile == 0 ? "ratio 16"
                                : (hostile == 1 ? "tempo 60, +12.5 semitones" : "tempo 60, +24 semitones"));
}

void BM_RestoreUserBank(benchmark::State& state) {
    measure(state, [&](PlayerPlugin& plugin) {
        state.PauseTiming();
        std::vector<unsigned char> chunk = chunkOf(plugin);
        SlotSelection* selections = selectionsOf(chunk);
        for (int i = 0; i < kBankSize; ++i) {
            SlotSelection& s = selections[kUserBankFirst + i];
            s = emptySelection();
            s.category = 0;
            s.subCategory = 1;
            s.sample = static_cast<std::int8_t>(i);
            s.tempo = 120.0f;
        }
        state.ResumeTiming();
        plugin.setChunk(chunk.data(), static_cast<std::int32_t>(chunk.size()), false);
    });
}

void BM_BrowseBankChange(benchmark::State& state) {
    measure(state, [](PlayerPlugin& plugin) { plugin.instrument().content().selectSubCategory(0, 1); });
}

// The tempo the host below reports (0: none), set by the benchmark, read by the audio thread.
std::atomic<double> hostTempo{0.0};

VstIntPtr VSTCALLBACK tempoHost(AEffect* effect, std::int32_t opcode, std::int32_t index, VstIntPtr value,
                                void* ptr, float opt) {
    if (opcode != audioMasterGetTime) {
        return test::quietHost(effect, opcode, index, value, ptr, opt);
    }
    // Only the audio thread asks.
    static VstTimeInfo info{};
    const double tempo = hostTempo.load();
    info.sampleRate = 44100.0;
    info.tempo = tempo;
    info.flags = kVstTransportPlaying | (tempo > 0.0 ? kVstTempoValid : 0);
    return reinterpret_cast<VstIntPtr>(&info);
}

// BM_FollowHostTempo/mode/warm: 48 stereo slots (the 24 loops in the browse bank, at 100..123 BPM, and the
// same a semitone up in the user bank, each with stretch mode `mode`) follow the host's tempo from the switch
// on: the time until all 48 are converted to 100 BPM (the 250 ms the tempo must hold included), beside the
// audio thread's longest gap. warm 1: the conversions are in the converted-audio cache already (the slots
// went to 100 and to 110 BPM before the timed change back to 100).
void BM_FollowHostTempo(benchmark::State& state) {
    const int mode = static_cast<int>(state.range(0));
    const bool warm = state.range(1) != 0;
    const auto followTo = [](PlayerPlugin& plugin, double tempo) {
        hostTempo.store(tempo);
        while (plugin.instrument().followedHostTempo() != static_cast<float>(tempo)) {
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
    };
    test::TempFolder cache;
    ::setenv("XDG_CACHE_HOME", cache.path().c_str(), 1);
    ::setenv("KUVARO_CACHE", "on", 1);
    measure(
        state,
        [&](PlayerPlugin& plugin) {
            state.PauseTiming();
            countingGaps.store(false);
            hostTempo.store(0.0);
            ContentLibrary& content = plugin.instrument().content();
            content.selectSubCategory(0, 1);
            for (int i = 0; i < kBankSize; ++i) {
                const float own = plugin.instrument().program().selections[i].tempo;
                content.retuneSlot(i, own, 0, 0, mode, false);
                content.placeSlotCopy(kUserBankFirst + i, i);
                content.retuneSlot(kUserBankFirst + i, own, 1, 0, mode, false);
            }
            plugin.setParameter(kHostTempoParameter, 1.0f);
            if (warm) {
                followTo(plugin, 100.0);
                followTo(plugin, 110.0);
            }
            countingGaps.store(true);
            state.ResumeTiming();
            followTo(plugin, 100.0);
        },
        tempoHost);
    ::unsetenv("XDG_CACHE_HOME");
    ::unsetenv("KUVARO_CACHE");
    hostTempo.store(0.0);
    state.SetLabel(std::string(mode == 1 ? "one band" : "several bands") + (warm ? ", warm cache" : ""));
}

BENCHMARK(BM_FollowHostTempo)
    ->ArgsProduct({{1, 3}, {0, 1}})
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->Iterations(1);
BENCHMARK(BM_HostileChunk)
    ->ArgsProduct({{4, 48}, {0, 1, 2}})
    ->Unit(benchmark::kSecond)
    ->UseRealTime()
    ->Iterations(1);
BENCHMARK(BM_RestoreUserBank)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);
BENCHMARK(BM_BrowseBankChange)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);

} // namespace
} // namespace kuvaro

BENCHMARK_MAIN();
