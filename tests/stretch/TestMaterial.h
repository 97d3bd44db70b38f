// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <numbers>
#include <string>
#include <vector>

// Material built for judging a stretch, each with its correct answer known: sums of steady partials at
// known frequencies, and hits on a known grid whose direct rendering at another tempo is the reference.
namespace kuvaro::test {

struct Partial {
    double frequency, amplitude;
};

// Steady material: its partials, and how long it runs. Every frequency is a whole number of cycles over the
// length, so the material repeats without a step when played as a loop, from wherever it starts.
struct Steady {
    std::string name;
    std::vector<Partial> partials;
};

inline double midiHz(double note) {
    return 440.0 * std::pow(2.0, (note - 69.0) / 12.0);
}

// frequency rounded to whole cycles over `seconds`
inline double onLoop(double frequency, double seconds) {
    return std::max(1.0, std::round(frequency * seconds)) / seconds;
}

// A note of `harmonics` partials falling as 1 / k, each on the loop's grid.
inline void addNote(std::vector<Partial>& to, double f0, int harmonics, double amplitude, double seconds) {
    for (int k = 1; k <= harmonics; ++k) {
        to.push_back({onLoop(k * f0, seconds), amplitude / k});
    }
}

// The steady material of the quality table, `seconds` long: a 41 Hz bass note with 30 partials, major
// triads on C2, C3, C4 and C5, a cluster C4 D4 E4, and two pairs of pure tones beating 60 and 90 Hz apart.
// Each peaks near half of full scale: a stretch changes how the partials' phases line up, and the output
// must have room to peak higher than the input without being clipped.
inline std::vector<Steady> steadyMaterial(double seconds) {
    std::vector<Steady> out;
    Steady bass{"bass E1 30 partials", {}};
    addNote(bass.partials, 41.2, 30, 0.2, seconds);
    out.push_back(bass);
    for (const int root : {36, 48, 60, 72}) {
        Steady triad{"triad C" + std::to_string(root / 12 - 1), {}};
        for (const int step : {0, 4, 7}) {
            addNote(triad.partials, midiHz(root + step), root < 48 ? 5 : 3, 0.1, seconds);
        }
        out.push_back(triad);
    }
    Steady cluster{"cluster C4 D4 E4", {}};
    for (const int note : {60, 62, 64}) {
        addNote(cluster.partials, midiHz(note), 3, 0.1, seconds);
    }
    out.push_back(cluster);
    out.push_back({"beating 220+280", {{onLoop(220.0, seconds), 0.35}, {onLoop(280.0, seconds), 0.35}}});
    out.push_back({"beating 440+530", {{onLoop(440.0, seconds), 0.35}, {onLoop(530.0, seconds), 0.35}}});
    return out;
}

// The partials summed with fixed, spread phases (so that the peak stays moderate), scaled by `pitch`.
inline std::vector<float> render(const std::vector<Partial>& partials, int frames, double rate,
                                 double pitch = 1.0) {
    std::vector<double> sum(static_cast<std::size_t>(frames), 0.0);
    for (std::size_t p = 0; p < partials.size(); ++p) {
        const double w = 2.0 * std::numbers::pi * partials[p].frequency * pitch / rate;
        const double phase = 0.7 * static_cast<double>(p * p);
        for (int i = 0; i < frames; ++i) {
            sum[i] += partials[p].amplitude * std::sin(w * i + phase);
        }
    }
    return {sum.begin(), sum.end()};
}

// Hits: what each one is and where the grid puts it.
enum class HitKind { Click, Kick, Snare, Hat };

struct Hit {
    double time; // seconds at the material's own tempo
    HitKind kind;
};

// A drum loop of two bars at 120 BPM on eighths, with two hits a sixteenth late; `seconds` 4.
inline std::vector<Hit> drumGrid() {
    const HitKind pattern[] = {HitKind::Kick, HitKind::Hat,  HitKind::Snare, HitKind::Hat,
                               HitKind::Kick, HitKind::Kick, HitKind::Snare, HitKind::Hat};
    std::vector<Hit> out;
    for (int bar = 0; bar < 2; ++bar) {
        for (int e = 0; e < 8; ++e) {
            const bool late = (bar == 1 && (e == 3 || e == 5));
            out.push_back({bar * 2.0 + e * 0.25 + (late ? 0.125 : 0.0), pattern[e]});
        }
    }
    return out;
}

// Clicks: one 2 ms burst of 3 kHz each beat at 120 BPM, 8 beats.
inline std::vector<Hit> clickGrid() {
    std::vector<Hit> out;
    for (int b = 0; b < 8; ++b) {
        out.push_back({b * 0.5, HitKind::Click});
    }
    return out;
}

// Every hit lasts at most this long, so that before each one there is silence to hear pre-echo in.
inline constexpr double hitSeconds = 0.06;

// One hit of the given kind starting at frame `at`; noise from a fixed seed, so renders at any tempo agree.
inline void addHit(std::vector<float>& out, std::int64_t at, HitKind kind, double rate, unsigned seed) {
    const auto length = static_cast<std::int64_t>((kind == HitKind::Click ? 0.002 : hitSeconds) * rate);
    double phase = 0.0, previous = 0.0;
    for (std::int64_t i = 0; i < length && at + i < static_cast<std::int64_t>(out.size()); ++i) {
        const double t = static_cast<double>(i) / rate;
        // a short fade at the end, so that the hit ends without a click of its own
        const double tail = std::min(1.0, static_cast<double>(length - i) / (0.005 * rate));
        seed = seed * 1664525u + 1013904223u;
        const double white = static_cast<double>(seed >> 8) / 8388608.0 - 1.0;
        double v = 0.0;
        switch (kind) {
        case HitKind::Click:
            v = 0.8 * std::sin(2.0 * std::numbers::pi * 3000.0 * t);
            break;
        case HitKind::Kick:
            phase += 2.0 * std::numbers::pi * (50.0 + 100.0 * std::exp(-t / 0.01)) / rate;
            v = 0.8 * std::exp(-t / 0.03) * std::sin(phase);
            break;
        case HitKind::Snare:
            v = std::exp(-t / 0.015) * (0.4 * white + 0.3 * std::sin(2.0 * std::numbers::pi * 200.0 * t));
            break;
        case HitKind::Hat:
            v = 0.5 * std::exp(-t / 0.006) * (white - previous); // white noise, its top half
            break;
        }
        previous = white;
        out[at + i] += static_cast<float>(v * tail);
    }
}

// The hits at `stretch` times their times, in `seconds` x stretch of audio.
inline std::vector<float> renderHits(const std::vector<Hit>& hits, double seconds, double rate,
                                     double stretch = 1.0) {
    std::vector<float> out(static_cast<std::size_t>(std::lround(seconds * stretch * rate)), 0.0f);
    for (std::size_t h = 0; h < hits.size(); ++h) {
        addHit(out, std::llround(hits[h].time * stretch * rate), hits[h].kind, rate,
               static_cast<unsigned>(h * 7919u + 1u));
    }
    return out;
}

} // namespace kuvaro::test
