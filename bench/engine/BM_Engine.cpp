// SPDX-License-Identifier: GPL-2.0-or-later
// The cost of each of the 16 render kernels per voice-frame, and of whole blocks of many voices one at a
// time and side by side in lanes, each also as a share of one core at 48 kHz in real time.
#include "engine/BlockFloatMode.h"
#include "engine/EngineFixture.h"
#include "engine/RenderKernels.h"

#include <benchmark/benchmark.h>

#include <string>

namespace kuvaro::test {
namespace {

constexpr std::int32_t kBlock = 512;
constexpr double kRealTimeRate = 48000.0;
constexpr std::int32_t kSampleFrames = 1 << 17;

void setCounters(benchmark::State& state, double voiceFrames, double outputFrames) {
    using benchmark::Counter;
    // Inverted rates: seconds of CPU per unit, scaled to nanoseconds per voice-frame and to percent of one
    // core per second of output at 48 kHz.
    state.counters["ns_per_voice_frame"] = Counter(voiceFrames / 1e9, Counter::kIsRate | Counter::kInvert);
    state.counters["core_pct_48k"] =
        Counter(outputFrames / kRealTimeRate / 100.0, Counter::kIsRate | Counter::kInvert);
}

// range(0) is the kernel number; range(1) 1 keeps the gain gliding (as in attack and release, where the
// target moves every tick), 0 lets it settle (sustain).
void BM_Kernel(benchmark::State& state) {
    const int kernel = static_cast<int>(state.range(0));
    const bool gliding = state.range(1) != 0;
    const bool filtered = (kernel - 1) & 1;
    const bool stereo = (kernel - 1) & 2;
    const bool reverse = (kernel - 1) & 4;
    const bool resampled = (kernel - 1) & 8;
    EngineFixture fx;
    fx.engine->setSampleRate(resampled ? 48000.0f : 44100.0f);
    fx.loadSlot(24, SampleShape{kSampleFrames, stereo, 44100, 7});
    fx.setParam(24, Rever, reverse ? 1.0f : 0.0f);
    fx.setParam(24, FltAc, filtered ? 1.0f : 0.0f);
    fx.setParam(24, FltTp, 0.0f);
    fx.setParam(24, FltSl, 1.0f);
    BlockFloatMode floatMode;
    fx.engine->noteOn(0, 60, 1.0f);
    Voice voice = fx.engine->voices()[0];
    if (voice.render != kernelByNumber(kernel)) {
        state.SkipWithError("wrong kernel chosen");
        return;
    }
    voice.targetGain = 0.5f;
    voice.filter.setCutoff(2000.0f);
    voice.filter.setResonance(0.5f);
    voice.filter.setNoise(0.15f);
    fx.clearOutputs(kBlock);
    float* const* pair = fx.outputs() + voice.outIndex;
    const float rateFactor = fx.engine->rateFactor();
    for (auto _ : state) {
        if (gliding) {
            voice.targetGain = voice.targetGain == 0.5f ? 0.6f : 0.5f;
        }
        voice.render(voice, pair, 0, kBlock, rateFactor);
        benchmark::ClobberMemory();
    }
    const double frames = static_cast<double>(state.iterations()) * kBlock;
    setCounters(state, frames, frames);
    state.SetLabel(std::string(stereo ? "stereo " : "mono ") + (reverse ? "reverse " : "forward ") +
                   (resampled ? "resampled" : "direct") + (filtered ? " filtered" : "") +
                   (gliding ? ", gliding" : ", settled"));
}
BENCHMARK(BM_Kernel)
    ->ArgsProduct({benchmark::CreateDenseRange(1, 16, 1), {0, 1}})
    ->Unit(benchmark::kMicrosecond);

// Voices through process: range(0) voices, range(1) block size, range(2) the kind of voice (0 filtered
// stereo resampled from 44100 to 48000 Hz, 1 the same unfiltered, 2 direct unfiltered mono at 44100 Hz),
// range(3) the lanes (1 is one voice at a time through its own kernel, the reference to compare with).
void BM_Process(benchmark::State& state) {
    const int voices = static_cast<int>(state.range(0));
    const std::int32_t block = static_cast<std::int32_t>(state.range(1));
    const int kind = static_cast<int>(state.range(2));
    const int lanes = static_cast<int>(state.range(3));
    const bool filtered = kind == 0;
    const bool resampled = kind != 2;
    EngineFixture fx;
    fx.engine->setSampleRate(resampled ? 48000.0f : 44100.0f);
    fx.engine->setRenderLanes(lanes);
    if (fx.engine->renderLanes() != lanes) {
        state.SkipWithError("this processor does not run that many lanes");
        return;
    }
    MidiList notes;
    for (int slot = 0; slot < voices; ++slot) {
        fx.loadSlot(slot, SampleShape{kSampleFrames, kind != 2, 44100, static_cast<std::uint32_t>(slot)});
        fx.setParam(slot, FltAc, filtered ? 1.0f : 0.0f);
        fx.setParam(slot, FltTp, static_cast<float>(slot % 4));
        fx.setParam(slot, Cutof, 0.5f);
        fx.setParam(slot, Reson, 0.5f);
        fx.setParam(slot, Outpu, static_cast<float>(slot % 4));
        notes.add(0, 0x90, kFirstSlotNote + slot, 100);
    }
    fx.engine->processMidi(notes.messages(), notes.count());
    fx.clearOutputs(block);
    fx.engine->process(fx.outputs(), block);
    if (countVoices(*fx.engine, VoiceState::Idle) != kVoiceCount - voices) {
        state.SkipWithError("not all voices sound");
        return;
    }
    for (auto _ : state) {
        fx.engine->process(fx.outputs(), block);
        benchmark::ClobberMemory();
    }
    const double frames = static_cast<double>(state.iterations()) * block;
    setCounters(state, frames * voices, frames);
    state.SetLabel(std::string(kind == 0   ? "filtered stereo resampled"
                               : kind == 1 ? "stereo resampled"
                                           : "direct mono") +
                   (lanes == 1 ? ", one voice at a time" : ", " + std::to_string(lanes) + " lanes"));
}

void processCases(benchmark::internal::Benchmark* b) {
    for (const int lanes : {1, 4, 8}) {
        for (const int kind : {0, 1, 2}) {
            b->Args({48, 512, kind, lanes});
        }
        for (const int voices : {8, 24}) {
            b->Args({voices, 512, 0, lanes});
        }
        for (const int block : {32, 4096}) {
            b->Args({48, block, 0, lanes});
        }
    }
}
BENCHMARK(BM_Process)->Apply(processCases)->Unit(benchmark::kMicrosecond);

// 48 filtered stereo voices through lanes while every block of 512 frames brings range(0) note-ons and as
// many note-offs at frames of their own: each note event splits the block for every voice, and each release
// ends at its own frame. 0 is the block without events to compare with.
void BM_ProcessNoteEvents(benchmark::State& state) {
    const int events = static_cast<int>(state.range(0));
    constexpr std::int32_t kBlock = 512;
    EngineFixture fx;
    fx.engine->setSampleRate(48000.0f);
    MidiList notes;
    for (int slot = 0; slot < kSlotCount; ++slot) {
        fx.loadSlot(slot, SampleShape{kSampleFrames, true, 44100, static_cast<std::uint32_t>(slot)});
        fx.setParam(slot, FltAc, 1.0f);
        fx.setParam(slot, Cutof, 0.5f);
        fx.setParam(slot, Outpu, static_cast<float>(slot % 4));
        notes.add(0, 0x90, kFirstSlotNote + slot, 100);
    }
    fx.engine->processMidi(notes.messages(), notes.count());
    fx.clearOutputs(kBlock);
    fx.engine->process(fx.outputs(), kBlock);
    // Each block restarts `events` slots at spread frames and releases as many others.
    MidiList block;
    for (int e = 0; e < events; ++e) {
        const std::int32_t frame = static_cast<std::int32_t>(e * kBlock / events);
        block.add(frame, 0x80, kFirstSlotNote + (e + events) % kSlotCount, 0);
        block.add(frame + 1, 0x90, kFirstSlotNote + e % kSlotCount, 100);
    }
    for (auto _ : state) {
        fx.engine->processMidi(block.messages(), block.count());
        fx.engine->process(fx.outputs(), kBlock);
        benchmark::ClobberMemory();
    }
    const double frames = static_cast<double>(state.iterations()) * kBlock;
    setCounters(state, frames * kSlotCount, frames);
    state.SetLabel(std::to_string(2 * events) + " note events a block");
}
BENCHMARK(BM_ProcessNoteEvents)->Arg(0)->Arg(4)->Arg(16)->Arg(48)->Unit(benchmark::kMicrosecond);

} // namespace
} // namespace kuvaro::test

BENCHMARK_MAIN();
