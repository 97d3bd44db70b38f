// SPDX-License-Identifier: GPL-2.0-or-later
// Conversions judged against the ideal result. The demo synthesiser renders a drum-and-bass loop at 120 BPM
// and the same loop at 90 and 150 BPM, and a tonal phrase untransposed and at +7 and -5 semitones; each
// engine (Rubber Band's faster and finer engines, ours in both modes) converts the 120 BPM / untransposed
// render, fed as the loaded-sample conversion feeds it (as a loop), and the result is compared with the
// direct render of the target:
//
//   onset_ms     largest distance of a hit from where the direct render has it, measured on the loop's
//                drums alone: the lag (within 25 ms, in steps of 4 frames) at which the 1-ms energy of the
//                first difference, from 10 ms before the score's time to 40 ms after it, best matches
//                (normalised correlation, the loop read round) the direct render's; the hit on frame 0 apart
//                (onset_first_ms): there the folded tails of the loop's last bar mask the kick's attack, and
//                every engine measures 17..24 ms off
//   pitch_cents  largest distance of a note's pitch from the transposed note (frequency from the peak of a
//                zero-padded Hann-windowed 0.25 s segment in the note's middle, parabolic interpolation)
//   mel_dB       log-magnitude mel-spectrogram distance: 2048-frame Hann windows every 512 frames, power
//                spectra summed into 64 triangular mel bands from 40 Hz to 16 kHz; with E the band energies
//                of conversion (c) and direct render (d), D = mean over bands, frames and channels of
//                |10 log10((E_c + e) / (E_d + e))|, e = 1e-7 (-70 dB re a full-scale band)
//   length_ok    1 when the conversion has exactly round(length x time ratio) frames
//   seam_step    the jump from the last frame to the first, over the mean jump in the 32 frames around
//                the seam (1: the loop wraps like any other point; the direct render's own value beside)
//
// and, with the loop fed as silence past both ends (as before loops were fed round), seam_step_silent.
#include "stretch/SignalMeasures.h"
#include "stretch/StretchDriver.h"
#include "tools/demo/dsp/AudioBuffer.h"
#include "tools/demo/instruments/DrumVoices.h"
#include "tools/demo/instruments/TonalVoices.h"
#include "tools/demo/library/Music.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <complex>
#include <numbers>
#include <string>
#include <vector>

namespace {

using kuvaro::test::Channels;
namespace demo = kuvaro::demo;

constexpr double rate = 44100.0;

// 16-bit values, as the content file holds them.
Channels finish(demo::AudioBuffer& buffer, std::size_t length) {
    buffer.normalise(0.89);
    Channels out(2, std::vector<float>(length));
    for (int c = 0; c < 2; ++c) {
        for (std::size_t i = 0; i < length; ++i) {
            out[c][i] = static_cast<float>(std::lround(buffer.channel(c)[i] * 32767.0)) / 32768.0f;
        }
    }
    return out;
}

// Two bars of kick, snare, hats and (with bass) a saw bass, rendered as the library renders loops (tails
// folded back). hitTimes receives the start of every drum hit, in seconds.
Channels drumLoop(double bpm, bool bass, std::vector<double>* hitTimes) {
    const demo::Groove groove{bpm};
    const auto length = static_cast<std::size_t>(std::lround(8 * 60.0 / bpm * rate));
    demo::AudioBuffer buffer(length + static_cast<std::size_t>(rate * 3), rate);
    demo::Random random(7);
    const demo::KickSound kickSound{};
    const demo::SnareSound snareSound{};
    const demo::HatSound hatSound{};
    const auto lane = [&](std::string_view pattern, auto play) {
        for (const demo::Hit& hit : demo::hits(pattern)) {
            const double t = groove.stepTime(hit.step);
            play(t, hit.velocity);
            if (hitTimes) {
                hitTimes->push_back(t);
            }
        }
    };
    lane("X.......X.x.....|X.......X.....x.",
         [&](double t, double v) { kick(buffer, t, v, kickSound, random); });
    lane("....X.......X...|....X.......X..X",
         [&](double t, double v) { snare(buffer, t, 0.9 * v, 0.05, snareSound, random); });
    lane("..x...x...x...x.|..x...x...x...x.",
         [&](double t, double v) { hat(buffer, t, 0.45 * v, 0.3, hatSound, random); });
    for (const kuvaro::demo::NoteEvent& note :
         !bass
             ? std::vector<demo::NoteEvent>{}
             : demo::melody("A1 - . A1 . . C2 - | . . E1 - G1 - . . | A1 - . A1 . . C2 - | . . G1 - E1 - . .",
                            groove, 0.8)) {
        demo::sawBass(buffer, note, demo::SawBassSound{});
    }
    buffer.wrapToLength(length);
    if (hitTimes) {
        std::sort(hitTimes->begin(), hitTimes->end());
        hitTimes->erase(std::unique(hitTimes->begin(), hitTimes->end()), hitTimes->end());
    }
    return finish(buffer, length);
}

// Four held electric-piano notes at 100 BPM, one per bar, transposed by `semitones`; the notes' pitches and
// middles come back in notes.
struct Note {
    double frequency, middle; // Hz, seconds
};
Channels phrase(double semitones, std::vector<Note>* notes) {
    const double bpm = 100.0;
    const double bar = 4 * 60.0 / bpm;
    const auto length = static_cast<std::size_t>(std::lround(4 * bar * rate));
    demo::AudioBuffer buffer(length, rate);
    const double pitches[] = {57.0, 60.0, 64.0, 55.0};
    for (int i = 0; i < 4; ++i) {
        const demo::NoteEvent note{i * bar + 0.05, bar * 0.8, pitches[i] + semitones, 0.8};
        demo::electricPiano(buffer, note, 0.0, 0.0);
        if (notes) {
            notes->push_back({440.0 * std::pow(2.0, (note.pitch - 69.0) / 12.0), note.time + 0.45 * bar});
        }
    }
    buffer.fadeEdges(0.001, 0.01);
    return finish(buffer, length);
}

// 1-ms energy of the first difference, per frame.
std::vector<double> envelope(const std::vector<float>& x) {
    const auto smooth = static_cast<std::size_t>(0.001 * rate);
    std::vector<double> d(x.size(), 0.0), e(x.size(), 0.0);
    for (std::size_t i = 1; i < x.size(); ++i) {
        d[i] = static_cast<double>(x[i]) - x[i - 1];
    }
    double sum = 0.0;
    for (std::size_t i = 0; i < x.size(); ++i) {
        sum += d[i] * d[i];
        if (i >= smooth) {
            sum -= d[i - smooth] * d[i - smooth];
        }
        e[i] = std::max(0.0, sum);
    }
    return e;
}

// How far the hit at `at` sits in the conversion from where it sits in the direct render: the lag (within
// 25 ms) at which the two envelopes from 10 ms before the hit to 40 ms after it match best.
double hitOffset(const std::vector<double>& converted, const std::vector<double>& direct, double at) {
    const auto begin = static_cast<std::int64_t>((at - 0.01) * rate);
    const auto end = static_cast<std::int64_t>((at + 0.04) * rate);
    const auto reach = static_cast<std::int64_t>(0.025 * rate);
    const auto n = static_cast<std::int64_t>(std::min(converted.size(), direct.size()));
    // Both are loops: positions wrap.
    const auto at_ = [n](const std::vector<double>& e, std::int64_t i) { return e[((i % n) + n) % n]; };
    double best = -1.0;
    std::int64_t bestLag = 0;
    for (std::int64_t lag = -reach; lag <= reach; lag += 4) {
        double dot = 0.0, a = 0.0, b = 0.0;
        for (std::int64_t i = begin; i < end; i += 2) {
            const double c = at_(converted, i + lag), d = at_(direct, i);
            dot += c * d;
            a += c * c;
            b += d * d;
        }
        const double score = dot / std::sqrt(a * b + 1e-30);
        if (score > best) {
            best = score;
            bestLag = lag;
        }
    }
    return static_cast<double>(bestLag) / rate;
}

double pitchNear(const std::vector<float>& x, double middle, double expected) {
    constexpr std::size_t size = 1 << 16;
    const auto frames = static_cast<std::size_t>(0.25 * rate);
    const auto start = static_cast<std::size_t>(middle * rate) - frames / 2;
    std::vector<std::complex<double>> block(size);
    for (std::size_t i = 0; i < frames && start + i < x.size(); ++i) {
        block[i] = (0.5 - 0.5 * std::cos(2.0 * std::numbers::pi * i / frames)) * x[start + i];
    }
    kuvaro::test::fft(block);
    const auto bin = [&](double f) { return static_cast<std::size_t>(std::lround(f * size / rate)); };
    std::size_t best = bin(expected * 0.97);
    for (std::size_t k = best; k <= bin(expected * 1.03); ++k) {
        if (std::abs(block[k]) > std::abs(block[best])) {
            best = k;
        }
    }
    const double a = std::log(std::abs(block[best - 1])), b = std::log(std::abs(block[best])),
                 c = std::log(std::abs(block[best + 1]));
    const double offset = 0.5 * (a - c) / (a - 2.0 * b + c);
    return (static_cast<double>(best) + offset) * rate / size;
}

double melDistance(const Channels& converted, const Channels& direct) {
    constexpr std::size_t size = 2048, hop = 512;
    constexpr int bands = 64;
    const auto mel = [](double f) { return 2595.0 * std::log10(1.0 + f / 700.0); };
    const double low = mel(40.0), high = mel(16000.0);
    std::vector<double> edges(bands + 2);
    for (int b = 0; b < bands + 2; ++b) {
        const double m = low + (high - low) * b / (bands + 1);
        edges[b] = 700.0 * (std::pow(10.0, m / 2595.0) - 1.0);
    }
    const auto bandEnergies = [&](const std::vector<float>& x, std::size_t start) {
        std::vector<std::complex<double>> block(size);
        for (std::size_t i = 0; i < size; ++i) {
            const double w = 0.5 - 0.5 * std::cos(2.0 * std::numbers::pi * i / size);
            block[i] = start + i < x.size() ? w * x[start + i] : 0.0;
        }
        kuvaro::test::fft(block);
        std::vector<double> e(bands, 0.0);
        for (std::size_t k = 1; k < size / 2; ++k) {
            const double f = k * rate / size;
            const double p = std::norm(block[k]) / (size * size / 16.0);
            for (int b = 0; b < bands; ++b) {
                if (f > edges[b] && f < edges[b + 2]) {
                    const double w = f < edges[b + 1] ? (f - edges[b]) / (edges[b + 1] - edges[b])
                                                      : (edges[b + 2] - f) / (edges[b + 2] - edges[b + 1]);
                    e[b] += w * p;
                }
            }
        }
        return e;
    };
    double sum = 0.0;
    long count = 0;
    for (std::size_t c = 0; c < converted.size(); ++c) {
        const std::size_t n = std::min(converted[c].size(), direct[c].size());
        for (std::size_t start = 0; start + size <= n; start += hop) {
            const std::vector<double> a = bandEnergies(converted[c], start),
                                      b = bandEnergies(direct[c], start);
            for (int k = 0; k < bands; ++k) {
                sum += std::abs(10.0 * std::log10((a[k] + 1e-7) / (b[k] + 1e-7)));
                ++count;
            }
        }
    }
    return count ? sum / count : 0.0;
}

double seamStep(const Channels& x) {
    double worst = 0.0;
    for (const std::vector<float>& channel : x) {
        const std::size_t n = channel.size();
        double around = 0.0;
        for (std::size_t i = 1; i <= 16; ++i) {
            around += std::abs(channel[i] - channel[i - 1]) + std::abs(channel[n - i] - channel[n - i - 1]);
        }
        around /= 32.0;
        worst = std::max(worst, std::abs(channel[0] - channel[n - 1]) / std::max(around, 1e-9));
    }
    return worst;
}

struct Engine {
    const kuvaro::StretchEngine* table;
    int mode;
};
const Engine engines[] = {{&kuvaro::rubberBandStretchEngine, 1},
                          {&kuvaro::rubberBandStretchEngine, 3},
                          {&kuvaro::ownStretchEngine, 1},
                          {&kuvaro::ownStretchEngine, 3}};

kuvaro::test::StretchResult convert(const Engine& engine, const Channels& input, double timeRatio,
                                    double pitchRatio, bool loop, double* seconds) {
    kuvaro::test::StretchRequest request{timeRatio, pitchRatio, 1.0, engine.mode, static_cast<float>(rate)};
    request.loop = loop;
    const auto start = std::chrono::steady_clock::now();
    kuvaro::test::StretchResult result = kuvaro::test::driveStretch(*engine.table, input, request);
    if (seconds) {
        *seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    }
    return result;
}

void label(benchmark::State& state, const Engine& engine) {
    state.SetLabel(std::string(engine.table->name) +
                   (engine.mode == 1 ? " faster (mode 1)" : " finer (mode 3)"));
}

// Arguments: target BPM, engine index.
void BM_LoopTempo(benchmark::State& state) {
    const double bpm = static_cast<double>(state.range(0));
    const Engine& engine = engines[state.range(1)];
    label(state, engine);
    static const Channels source = drumLoop(120.0, true, nullptr);
    static const Channels drums = drumLoop(120.0, false, nullptr);
    std::vector<double> hits;
    const Channels target = drumLoop(bpm, true, nullptr);
    const Channels targetDrums = drumLoop(bpm, false, &hits);
    const double ratio = 120.0 / bpm;
    for (auto _ : state) {
        double seconds = 0.0;
        const kuvaro::test::StretchResult result = convert(engine, source, ratio, 1.0, true, &seconds);
        const kuvaro::test::StretchResult silent = convert(engine, source, ratio, 1.0, false, nullptr);
        const kuvaro::test::StretchResult hitsOnly = convert(engine, drums, ratio, 1.0, true, nullptr);
        double worst = 0.0, first = 0.0;
        for (int c = 0; c < 2; ++c) {
            const std::vector<double> converted = envelope(hitsOnly.output[c]);
            const std::vector<double> direct = envelope(targetDrums[c]);
            for (const double t : hits) {
                double& kept = t == 0.0 ? first : worst;
                kept = std::max(kept, std::abs(hitOffset(converted, direct, t)));
            }
        }
        state.counters["onset_ms"] = 1000.0 * worst;
        state.counters["onset_first_ms"] = 1000.0 * first;
        state.counters["mel_dB"] = melDistance(result.output, target);
        state.counters["length_ok"] =
            result.fault.empty() &&
            result.output[0].size() == static_cast<std::size_t>(std::nearbyint(source[0].size() * ratio));
        state.counters["seam_step"] = seamStep(result.output);
        state.counters["seam_step_silent"] = seamStep(silent.output);
        state.counters["seam_step_direct"] = seamStep(target);
        state.counters["s_per_audio_s"] = seconds / (static_cast<double>(source[0].size()) / rate);
    }
}

// Arguments: semitones, engine index.
void BM_PhrasePitch(benchmark::State& state) {
    const double semitones = static_cast<double>(state.range(0));
    const Engine& engine = engines[state.range(1)];
    label(state, engine);
    static const Channels source = phrase(0.0, nullptr);
    std::vector<Note> notes;
    const Channels target = phrase(semitones, &notes);
    for (auto _ : state) {
        double seconds = 0.0;
        const kuvaro::test::StretchResult result =
            convert(engine, source, 1.0, std::pow(2.0, semitones / 12.0), true, &seconds);
        double worst = 0.0;
        for (const Note& note : notes) {
            const double measured = pitchNear(result.output[0], note.middle, note.frequency);
            worst = std::max(worst, std::abs(1200.0 * std::log2(measured / note.frequency)));
        }
        state.counters["pitch_cents"] = worst;
        state.counters["mel_dB"] = melDistance(result.output, target);
        state.counters["length_ok"] = result.fault.empty() && result.output[0].size() == source[0].size();
        state.counters["s_per_audio_s"] = seconds / (static_cast<double>(source[0].size()) / rate);
    }
}

BENCHMARK(BM_LoopTempo)->ArgsProduct({{90, 150}, {0, 1, 2, 3}})->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PhrasePitch)->ArgsProduct({{7, -5}, {0, 1, 2, 3}})->Iterations(1)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
