// SPDX-License-Identifier: GPL-2.0-or-later
// Preparing one 8-second stereo loop at R = 0.8 and +3 semitones, in both stretch modes: through the adapter
// on each engine (driven as the loaded-sample conversion drives it), through Rubber Band called directly, and
// through the rubberband command-line program on the same audio as a WAV file. The counter "s_per_audio_s" is
// seconds of preparation per second of recording.
#include "stretch/SignalMeasures.h"
#include "stretch/StretchDriver.h"

#include <benchmark/benchmark.h>
#include <rubberband/RubberBandStretcher.h>
#include <sndfile.h>

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

extern char** environ;

namespace {

using kuvaro::test::Channels;

constexpr double rate = 44100.0;
constexpr double seconds = 8.0;
constexpr double timeRatio = 0.8;
const double pitchRatio = std::pow(2.0, 3.0 / 12.0);

// A drum-and-bass-like loop: clicks on the beat, a bass line, a chord, some hiss; 16-bit values as the
// content file holds them.
const Channels& loop() {
    static const Channels audio = [] {
        const int frames = static_cast<int>(rate * seconds);
        const std::vector<float> clicks = kuvaro::test::clickTrack(120.0, 16, rate, 0);
        const std::vector<float> bass = kuvaro::test::tone(55.0, frames, rate, 0.25);
        const std::vector<float> chord = kuvaro::test::tone(440.0, frames, rate, 0.1);
        const std::vector<float> fifth = kuvaro::test::tone(659.25, frames, rate, 0.08);
        Channels out(2, std::vector<float>(frames));
        unsigned seed = 1u;
        for (int i = 0; i < frames; ++i) {
            seed = seed * 1664525u + 1013904223u;
            const float hiss = 0.01f * (static_cast<float>(seed >> 8) / 8388608.0f - 1.0f);
            const float click = i < static_cast<int>(clicks.size()) ? 0.4f * clicks[i] : 0.0f;
            const float left = click + bass[i] + chord[i] + hiss;
            const float right = click + bass[i] + fifth[i] - hiss;
            out[0][i] = std::round(left * 32767.0f) / 32768.0f;
            out[1][i] = std::round(right * 32767.0f) / 32768.0f;
        }
        return out;
    }();
    return audio;
}

void reportRate(benchmark::State& state) {
    state.counters["s_per_audio_s"] = benchmark::Counter(
        seconds, benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}

// Second argument: the engine (0 ours, 1 Rubber Band).
void BM_AdapterPrepare(benchmark::State& state) {
    const kuvaro::test::StretchRequest request{timeRatio, pitchRatio, 1.0, static_cast<int>(state.range(0)),
                                               static_cast<float>(rate)};
    const kuvaro::StretchEngine& engine =
        state.range(1) == 0 ? kuvaro::ownStretchEngine : kuvaro::rubberBandStretchEngine;
    state.SetLabel(engine.name);
    for (auto _ : state) {
        const kuvaro::test::StretchResult result = kuvaro::test::driveStretch(engine, loop(), request);
        if (!result.fault.empty() || result.refused) {
            state.SkipWithError(("adapter run failed: " + result.fault).c_str());
            break;
        }
        benchmark::DoNotOptimize(result.output[0].data());
    }
    reportRate(state);
}

// The engine alone, fed whole 8192-frame blocks: what the adapter's own work is measured against.
void BM_EngineDirect(benchmark::State& state) {
    using RubberBand::RubberBandStretcher;
    const bool finer = state.range(0) != 1;
    const RubberBandStretcher::Options options =
        RubberBandStretcher::OptionProcessOffline | RubberBandStretcher::OptionThreadingNever |
        (finer ? RubberBandStretcher::OptionEngineFiner
               : RubberBandStretcher::OptionEngineFaster | RubberBandStretcher::OptionWindowShort |
                     RubberBandStretcher::OptionTransientsMixed);
    const Channels& in = loop();
    const std::size_t frames = in[0].size();
    for (auto _ : state) {
        RubberBandStretcher stretcher(static_cast<std::size_t>(rate), 2, options, timeRatio, pitchRatio);
        stretcher.setMaxProcessSize(8192);
        const float* whole[2] = {in[0].data(), in[1].data()};
        stretcher.study(whole, frames, true);
        std::vector<float> out0(8192), out1(8192);
        float* out[2] = {out0.data(), out1.data()};
        std::size_t position = 0;
        for (;;) {
            const std::size_t n = std::min<std::size_t>(8192, frames - position);
            const float* block[2] = {in[0].data() + position, in[1].data() + position};
            if (n > 0) {
                stretcher.process(block, n, position + n >= frames);
                position += n;
            }
            int available = stretcher.available();
            if (available < 0) {
                break;
            }
            while (available > 0) {
                available -= static_cast<int>(stretcher.retrieve(out, std::min(available, 8192)));
            }
            benchmark::DoNotOptimize(out0.data());
        }
    }
    reportRate(state);
}

// The command-line program with the options the adapter gives each mode, on a WAV file of the loop. Its time
// includes starting the program and reading and writing the files.
void BM_RubberbandProgram(benchmark::State& state) {
    const std::filesystem::path folder =
        std::filesystem::temp_directory_path() / ("kuvaro-bench-stretch-" + std::to_string(getpid()));
    std::filesystem::create_directories(folder);
    const std::string input = (folder / "loop.wav").string();
    const std::string output = (folder / "out.wav").string();
    {
        SF_INFO info{};
        info.samplerate = static_cast<int>(rate);
        info.channels = 2;
        info.format = SF_FORMAT_WAV | SF_FORMAT_PCM_16;
        SNDFILE* file = sf_open(input.c_str(), SFM_WRITE, &info);
        if (!file) {
            state.SkipWithError("cannot write the WAV file");
            return;
        }
        const Channels& in = loop();
        std::vector<float> interleaved(in[0].size() * 2);
        for (std::size_t i = 0; i < in[0].size(); ++i) {
            interleaved[2 * i] = in[0][i];
            interleaved[2 * i + 1] = in[1][i];
        }
        sf_writef_float(file, interleaved.data(), static_cast<sf_count_t>(in[0].size()));
        sf_close(file);
    }
    const std::string time = std::to_string(timeRatio);
    std::vector<std::string> args{"rubberband", "-q", "--ignore-clipping", "-t", time, "-p", "3"};
    if (state.range(0) == 1) {
        args.insert(args.end(), {"-2", "--window-short", "--bl-transients", "--no-threads"});
    } else {
        args.emplace_back("-3");
    }
    args.insert(args.end(), {input, output});
    std::vector<char*> argv;
    for (std::string& a : args) {
        argv.push_back(a.data());
    }
    argv.push_back(nullptr);

    posix_spawn_file_actions_t quiet;
    posix_spawn_file_actions_init(&quiet);
    posix_spawn_file_actions_addopen(&quiet, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&quiet, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
    for (auto _ : state) {
        pid_t child = 0;
        if (posix_spawnp(&child, "rubberband", &quiet, nullptr, argv.data(), environ) != 0) {
            state.SkipWithError("the rubberband program cannot be started");
            break;
        }
        int status = 0;
        waitpid(child, &status, 0);
        if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) {
            state.SkipWithError("the rubberband program failed");
            break;
        }
    }
    posix_spawn_file_actions_destroy(&quiet);
    std::filesystem::remove_all(folder);
    reportRate(state);
}

// This machine is shared, so single runs vary by a third; the least disturbed of the repetitions ("min") is
// the figure to compare.
double fastest(const std::vector<double>& v) {
    return *std::min_element(v.begin(), v.end());
}

void configure(benchmark::internal::Benchmark* b) {
    b->Arg(1)->Arg(3)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(1)->Repetitions(7);
    b->ComputeStatistics("min", fastest);
}

BENCHMARK(BM_AdapterPrepare)
    ->ArgsProduct({{1, 3}, {0, 1}})
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->Iterations(1)
    ->Repetitions(7)
    ->ComputeStatistics("min", fastest);
BENCHMARK(BM_EngineDirect)->Apply(configure);
BENCHMARK(BM_RubberbandProgram)->Apply(configure);

} // namespace

BENCHMARK_MAIN();
