// SPDX-License-Identifier: GPL-2.0-or-later
// The quality table of both engines side by side, over the full sweep of material, tempo ratios and shifts
// (the test suite asserts a few well-chosen rows of it), then the CPU each engine and mode takes for the
// table's material. Columns: our engine and Rubber Band in mode 1 (the faster one) and mode 3 (the finer).
//
//   cents   worst distance of a partial that stands clear of its neighbours from its expected frequency
//   off     energy away from the expected partials, dB re all of it
//   onset   worst distance of a hit's onset from the direct render's at the new tempo, ms
//   rise    worst difference of a hit's 10..90 % rise from the direct render's, ms
//   pre     loudest sound before a hit where the direct render is silent, dB re the hit
//   alias   what is left of a tone raised beyond the Nyquist frequency, dB re the tone
//   env     spread of the voice's harmonic levels about its envelope after a shift with formants kept
//   onsets  onsets our detector reports in a steady loop, summed over 8 loop start offsets (ours only)
//
// Targets: cents <= 2, off <= -30, onset <= 1, rise <= 0.2, pre <= -60, alias <= -60, env no worse than
// Rubber Band's, onsets 0, every drum hit found; CPU at most 0.6 x Rubber Band's in each mode.
#include "stretch/QualityRuns.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <string>
#include <vector>

namespace {

namespace t = kuvaro::test;

struct Column {
    const kuvaro::StretchEngine* engine;
    int mode;
};
const Column columns[] = {{&kuvaro::ownStretchEngine, 1},
                          {&kuvaro::rubberBandStretchEngine, 1},
                          {&kuvaro::ownStretchEngine, 3},
                          {&kuvaro::rubberBandStretchEngine, 3}};

// With the argument "own" the table leaves Rubber Band's columns out (they change only with the library).
bool ownOnly = false;

template <typename Cell> void row(const std::string& name, const char* target, Cell cell) {
    std::printf("%-42s %-12s", name.c_str(), target);
    for (const Column& c : columns) {
        std::printf(" %16s", ownOnly && c.engine != &kuvaro::ownStretchEngine ? "" : cell(c).c_str());
    }
    std::printf("\n");
    std::fflush(stdout);
}

std::string format(const char* f, double a, double b = 0.0) {
    char text[64];
    std::snprintf(text, sizeof text, f, a, b);
    return text;
}

void printTable() {
    constexpr double seconds = 2.0;
    std::printf("%-42s %-12s %16s %16s %16s %16s\n", "case", "target", "own mode 1", "rubberband 1",
                "own mode 3", "rubberband 3");
    struct Setting {
        double timeRatio, semitones;
    };
    const Setting settings[] = {{0.5, 0}, {2.0, 0},  {4.0, 0},   {1.0, -12}, {1.0, -5},
                                {1.0, 7}, {1.0, 12}, {0.75, 12}, {2.0, -12}};
    for (const t::Steady& m : t::steadyMaterial(seconds)) {
        for (const Setting& s : settings) {
            row(m.name + format(" R %.2f %+g st", s.timeRatio, s.semitones), "2 c / -30 dB",
                [&](const Column& c) {
                    const t::PartialScore p =
                        t::convertSteady(*c.engine, m, seconds, s.timeRatio, s.semitones, c.mode);
                    return format("%6.2f c %6.1f", p.worstCents, p.offDb);
                });
        }
    }
    for (const double timeRatio : {0.5, 0.8, 1.5, 2.0, 4.0}) {
        for (const bool clicks : {true, false}) {
            const std::vector<t::Hit> grid = clicks ? t::clickGrid() : t::drumGrid();
            row(std::string(clicks ? "clicks" : "drums") + format(" R %.2f onset/rise ms", timeRatio),
                "1 / 0.2", [&](const Column& c) {
                    const t::HitScore h = t::convertHits(*c.engine, grid, 4.0, timeRatio, c.mode);
                    return format("%5.2f / %5.2f", h.worstOnsetMs, h.worstRiseMs);
                });
            row(std::string(clicks ? "clicks" : "drums") + format(" R %.2f pre-echo / peak dB", timeRatio),
                "-60 / 0", [&](const Column& c) {
                    const t::HitScore h = t::convertHits(*c.engine, grid, 4.0, timeRatio, c.mode);
                    return format("%6.1f / %5.1f", h.worstPreEchoDb, h.worstPeakDb);
                });
        }
    }
    for (const double rate : {44100.0, 48000.0, 88200.0, 96000.0}) {
        for (const double semitones : {7.0, 12.0}) {
            row(format("alias %.0f Hz %+g st", rate, semitones), "-60 dB", [&](const Column& c) {
                return format("%7.1f dB", t::convertAlias(*c.engine, rate, semitones, 1.0, c.mode));
            });
        }
    }
    for (const double f0 : {140.0, 300.0}) {
        for (const double semitones : {-12.0, -5.0, 5.0, 12.0}) {
            row(format("formants kept, f0 %.0f Hz %+g st", f0, semitones), "<= rb", [&](const Column& c) {
                return format("%7.3f", t::convertFormants(*c.engine, semitones, c.mode, 44100.0, f0));
            });
        }
    }
    const double rate = 44100.0;
    for (const t::Steady& m : t::steadyMaterial(seconds)) {
        const std::vector<float> x = t::render(m.partials, static_cast<int>(seconds * rate), rate);
        row("onsets in steady " + m.name, "0", [&](const Column& c) {
            if (c.engine != &kuvaro::ownStretchEngine || c.mode != 1) {
                return std::string("-");
            }
            std::size_t count = 0;
            for (int k = 0; k < 8; ++k) {
                count += t::ownOnsetsOfLoop(t::rotated(x, k / 8.0), rate).size();
            }
            return format("%.0f", static_cast<double>(count));
        });
    }
    for (const bool clicks : {true, false}) {
        row(std::string(clicks ? "clicks" : "drums") + " hits missed / extra", "0 / 0", [&](const Column& c) {
            if (c.engine != &kuvaro::ownStretchEngine || c.mode != 1) {
                return std::string("-");
            }
            const t::HitFinding f = t::ownFindsHits(clicks ? t::clickGrid() : t::drumGrid(), 4.0, rate);
            return format("%.0f / %.0f", f.missed, f.extra);
        });
    }
}

// CPU: the bass, a triad and the drum loop together, 4 s of stereo, at R 0.8 and +3 semitones.
void BM_TableMaterial(benchmark::State& state) {
    constexpr double rate = 44100.0;
    const int frames = static_cast<int>(4.0 * rate);
    const std::vector<t::Steady> steady = t::steadyMaterial(4.0);
    std::vector<float> mix = t::renderHits(t::drumGrid(), 4.0, rate);
    for (const t::Steady* m : {&steady[0], &steady[2]}) {
        const std::vector<float> part = t::render(m->partials, frames, rate);
        for (int i = 0; i < frames; ++i) {
            mix[i] += 0.5f * part[i];
        }
    }
    const Column& c = columns[state.range(0)];
    state.SetLabel(std::string(c.engine->name) + " mode " + std::to_string(c.mode));
    const t::StretchRequest request = t::loopRequest(0.8, 3.0, c.mode, rate);
    for (auto _ : state) {
        const t::StretchResult result = t::driveStretch(*c.engine, t::stereo(mix), request);
        benchmark::DoNotOptimize(result.output[0].data());
    }
}

BENCHMARK(BM_TableMaterial)->DenseRange(0, 3)->Unit(benchmark::kMillisecond)->MinTime(1.0);

} // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    ownOnly = argc > 1 && std::string(argv[1]) == "own";
    printTable();
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
