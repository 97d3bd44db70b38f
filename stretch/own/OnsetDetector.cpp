// SPDX-License-Identifier: GPL-2.0-or-later
#include "stretch/own/OnsetDetector.h"

#include "stretch/own/RealFft.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <numbers>

namespace kuvaro::own {
namespace {

// Analysis of the mixed-down signal in frames of about 23 ms every 6 ms.
constexpr double frameSeconds = 1024.0 / 44100.0;
constexpr int hopsPerFrame = 4;
// Each bin's level is compared with the highest it and its neighbours had over the last 30 ms: tones that
// beat, or a level that wavers, rise again only to where they were a beat ago, while an attack rises above
// anything the recent past held.
constexpr double memorySeconds = 0.03;
// The rise is averaged over each octave (from 100 Hz up; everything below is one band) and the octaves'
// averages are weighed together, those from 800 Hz up twice as much as those below: a low hit such as a
// kick, which fills few bins, still shows in full, while an attack's broadband top counts most.
constexpr double lowestOctaveHz = 100.0;
constexpr double upperOctavesFromHz = 800.0;
// A peak counts when it stands this far above the flux's local mean (over about 0.2 s either side), above
// a floor relative to the strongest rise, and above a level no steady sound reaches (the flux is a weighted
// mean rise in log units, 1 being a rise of e times the recent peak level); onsets closer than 30 ms are
// one onset.
constexpr double localSeconds = 0.2;
constexpr double aboveLocal = 2.0;
constexpr double floorShare = 0.08;
constexpr double leastRise = 0.1;
constexpr double minimumGapSeconds = 0.03;
// The attack's own position: the steepest rise of energy in 32-frame blocks near the flux peak.
constexpr int energyBlock = 32;

int frameSizeFor(double rate) {
    int size = 256;
    while (size < frameSeconds * rate) {
        size *= 2;
    }
    return size;
}

// floor: an energy below which a block counts as silent, so that a rise out of near silence is not endless.
double energyRise(const std::vector<float>& mono, std::int64_t at, double floor) {
    double before = floor, after = floor;
    const auto n = static_cast<std::int64_t>(mono.size());
    for (int i = 0; i < energyBlock; ++i) {
        const std::int64_t a = at - energyBlock + i, b = at + i;
        if (a >= 1 && a < n) {
            const double d = mono[a] - mono[a - 1];
            before += d * d;
        }
        if (b >= 1 && b < n) {
            const double d = mono[b] - mono[b - 1];
            after += d * d;
        }
    }
    return std::log(after) - std::log(before);
}

} // namespace

std::vector<double> findOnsets(const std::vector<std::vector<float>>& channels, double sampleRate) {
    const auto length = static_cast<std::int64_t>(channels.empty() ? 0 : channels[0].size());
    const int size = frameSizeFor(sampleRate);
    const int hop = size / hopsPerFrame;
    if (length < size) {
        return {};
    }
    std::vector<float> mono(static_cast<std::size_t>(length), 0.0f);
    double energy = 0.0;
    for (const auto& channel : channels) {
        for (std::int64_t i = 0; i < length; ++i) {
            mono[i] += channel[i];
        }
    }
    double change = 0.0;
    for (std::int64_t i = 0; i < length; ++i) {
        energy += static_cast<double>(mono[i]) * mono[i];
        if (i > 0) {
            change +=
                (static_cast<double>(mono[i]) - mono[i - 1]) * (static_cast<double>(mono[i]) - mono[i - 1]);
        }
    }
    const double silentBlock = 1e-3 * energyBlock * change / static_cast<double>(length) + 1e-20;
    const double meanLevel = std::sqrt(energy / static_cast<double>(length));
    if (!(meanLevel > 1e-6)) {
        return {};
    }
    // Magnitudes are compressed relative to the signal's own level, so quiet and loud recordings give the
    // same onsets.
    const double compression = 100.0 / (meanLevel * size);

    RealFft fft(size);
    std::vector<float> window(size), frame(size), re(fft.bins()), im(fft.bins());
    for (int n = 0; n < size; ++n) {
        window[n] = static_cast<float>(0.5 - 0.5 * std::cos(2.0 * std::numbers::pi * n / size));
    }
    // Frames whose window reaches past the end would hear the end itself as broadband noise.
    const auto frames = static_cast<int>((length - size / 2) / hop) + 1;
    const int bins = fft.bins();
    const int memory = std::max(1, static_cast<int>(std::lround(memorySeconds * sampleRate / hop)));
    std::vector<std::vector<float>> history(memory + 1, std::vector<float>(bins, 0.0f));
    std::vector<float> recent(bins);
    // The octave of each bin, and each octave's weight over its bins.
    std::vector<int> octave(bins, 0);
    std::vector<double> octaveWeight;
    for (int k = 1; k < bins; ++k) {
        const double f = k * sampleRate / size;
        octave[k] = f < lowestOctaveHz ? 0 : 1 + static_cast<int>(std::floor(std::log2(f / lowestOctaveHz)));
        if (octave[k] >= static_cast<int>(octaveWeight.size())) {
            octaveWeight.resize(octave[k] + 1, 0.0);
        }
        octaveWeight[octave[k]] += 1.0;
    }
    double weightSum = 0.0;
    for (std::size_t b = 0; b < octaveWeight.size(); ++b) {
        const double w =
            lowestOctaveHz * std::pow(2.0, static_cast<double>(b)) > upperOctavesFromHz ? 2.0 : 1.0;
        weightSum += octaveWeight[b] > 0.0 ? w : 0.0;
        octaveWeight[b] = octaveWeight[b] > 0.0 ? w / octaveWeight[b] : 0.0;
    }
    std::vector<double> weights(bins, 0.0);
    for (int k = 1; k < bins; ++k) {
        weights[k] = octaveWeight[octave[k]] / weightSum;
    }
    std::vector<double> flux(frames, 0.0);
    for (int f = 0; f < frames; ++f) {
        const std::int64_t centre = static_cast<std::int64_t>(f) * hop;
        for (int n = 0; n < size; ++n) {
            const std::int64_t i = centre - size / 2 + n;
            frame[n] = i >= 0 && i < length ? mono[i] * window[n] : 0.0f;
        }
        fft.forward(frame.data(), re.data(), im.data());
        std::vector<float>& now = history[f % (memory + 1)];
        for (int k = 0; k < bins; ++k) {
            now[k] = std::log1p(static_cast<float>(compression) * std::sqrt(re[k] * re[k] + im[k] * im[k]));
        }
        if (f < memory) {
            continue;
        }
        std::fill(recent.begin(), recent.end(), 0.0f);
        for (int j = 1; j <= memory; ++j) {
            const std::vector<float>& then = history[(f + memory + 1 - j) % (memory + 1)];
            for (int k = 0; k < bins; ++k) {
                recent[k] = std::max(recent[k], then[k]);
            }
        }
        double rise = 0.0;
        for (int k = 1; k < bins; ++k) {
            const float before = std::max({recent[k - 1], recent[k], recent[std::min(k + 1, bins - 1)]});
            rise += weights[k] * std::max(0.0f, now[k] - before);
        }
        flux[f] = rise;
    }

    const double strongest = *std::max_element(flux.begin(), flux.end());
    const int local = std::max(1, static_cast<int>(localSeconds * sampleRate / hop));
    const int gap = std::max(1, static_cast<int>(minimumGapSeconds * sampleRate / hop));
    std::vector<double> prefix(frames + 1, 0.0);
    for (int f = 0; f < frames; ++f) {
        prefix[f + 1] = prefix[f] + flux[f];
    }
    std::vector<double> onsets;
    int last = -gap - 1;
    for (int f = 1; f + 1 < frames; ++f) {
        const int a = std::max(0, f - local), b = std::min(frames, f + local + 1);
        const double mean = (prefix[b] - prefix[a]) / (b - a);
        const bool peak = flux[f] >= flux[f - 1] && flux[f] > flux[f + 1];
        if (!peak || flux[f] < aboveLocal * mean || flux[f] < floorShare * strongest || flux[f] < leastRise) {
            continue;
        }
        // The same hit seen again within the gap: keep the stronger flux.
        if (f - last <= gap) {
            if (flux[f] <= flux[last]) {
                continue;
            }
            onsets.pop_back();
        }
        // The attack entered the frame somewhere in its newer half; the steepest energy rise tells where.
        const std::int64_t centre = static_cast<std::int64_t>(f) * hop;
        std::int64_t best = centre;
        double bestRise = -1e300;
        for (std::int64_t at = centre - 3 * size / 8; at <= centre + 3 * size / 8; at += energyBlock / 4) {
            const double r = energyRise(mono, at, silentBlock);
            if (r > bestRise) {
                bestRise = r;
                best = at;
            }
        }
        onsets.push_back(static_cast<double>(std::clamp<std::int64_t>(best, 0, length)));
        last = f;
    }
    std::sort(onsets.begin(), onsets.end());
    onsets.erase(std::unique(onsets.begin(), onsets.end()), onsets.end());
    return onsets;
}

} // namespace kuvaro::own
