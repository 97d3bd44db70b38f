// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once

#include <algorithm>
#include <cmath>
#include <complex>
#include <numbers>
#include <vector>

// Test signals and the measures the stretch tests judge the output by.
namespace kuvaro::test {

// Clicks: 2 ms bursts of a 3 kHz tone, one per beat, first at frame 0.
inline std::vector<float> clickTrack(double bpm, int beats, double rate, int extraFrames) {
    const double period = rate * 60.0 / bpm;
    std::vector<float> out(static_cast<std::size_t>(period * beats) + extraFrames, 0.0f);
    const int burst = static_cast<int>(rate * 0.002);
    for (int b = 0; b < beats; ++b) {
        const int start = static_cast<int>(std::lround(b * period));
        for (int i = 0; i < burst && start + i < static_cast<int>(out.size()); ++i) {
            out[start + i] = static_cast<float>(0.8 * std::sin(2.0 * std::numbers::pi * 3000.0 * i / rate));
        }
    }
    return out;
}

inline std::vector<float> tone(double frequency, int frames, double rate, double amplitude) {
    std::vector<float> out(frames);
    for (int i = 0; i < frames; ++i) {
        out[i] = static_cast<float>(amplitude * std::sin(2.0 * std::numbers::pi * frequency * i / rate));
    }
    return out;
}

// The spectral envelope of a sung "a": three formant resonances over a low floor.
inline double vowelEnvelope(double frequency) {
    struct Formant {
        double frequency, bandwidth, gain;
    };
    constexpr Formant formants[] = {{700.0, 110.0, 1.0}, {1220.0, 120.0, 0.5}, {2600.0, 160.0, 0.25}};
    double amplitude = 0.001;
    for (const Formant& m : formants) {
        const double x = (frequency - m.frequency) / m.bandwidth;
        amplitude += m.gain / (1.0 + x * x);
    }
    return amplitude;
}

// The vowel sung at f0: its harmonics weighted by the envelope, peak 0.5.
inline std::vector<float> vowel(double f0, int frames, double rate) {
    std::vector<double> sum(frames, 0.0);
    for (int k = 1; k * f0 < 0.45 * rate; ++k) {
        const double f = k * f0;
        const double amplitude = vowelEnvelope(f);
        const double phase = 0.7 * k * k;
        for (int i = 0; i < frames; ++i) {
            sum[i] += amplitude * std::sin(2.0 * std::numbers::pi * f * i / rate + phase);
        }
    }
    double peak = 0.0;
    for (const double v : sum) {
        peak = std::max(peak, std::abs(v));
    }
    std::vector<float> out(frames);
    for (int i = 0; i < frames; ++i) {
        out[i] = static_cast<float>(0.5 * sum[i] / peak);
    }
    return out;
}

// Frequency of a steady tone from its rising zero crossings (interpolated) between frames begin and end.
inline double toneFrequency(const std::vector<float>& x, double rate, std::size_t begin, std::size_t end) {
    double first = -1.0, last = -1.0;
    int crossings = 0;
    for (std::size_t i = begin + 1; i < end; ++i) {
        if (x[i - 1] < 0.0f && x[i] >= 0.0f) {
            const double t = (i - 1) + x[i - 1] / (x[i - 1] - x[i]);
            if (first < 0.0) {
                first = t;
            }
            last = t;
            ++crossings;
        }
    }
    return crossings < 2 ? 0.0 : rate * (crossings - 1) / (last - first);
}

inline double rms(const std::vector<float>& x, std::size_t begin, std::size_t end) {
    double sum = 0.0;
    for (std::size_t i = begin; i < end; ++i) {
        sum += static_cast<double>(x[i]) * x[i];
    }
    return end > begin ? std::sqrt(sum / static_cast<double>(end - begin)) : 0.0;
}

inline void fft(std::vector<std::complex<double>>& a) {
    const std::size_t n = a.size();
    for (std::size_t i = 1, j = 0; i < n; ++i) {
        std::size_t bit = n >> 1;
        for (; j & bit; bit >>= 1) {
            j ^= bit;
        }
        j ^= bit;
        if (i < j) {
            std::swap(a[i], a[j]);
        }
    }
    for (std::size_t len = 2; len <= n; len <<= 1) {
        const std::complex<double> step = std::polar(1.0, -2.0 * std::numbers::pi / static_cast<double>(len));
        for (std::size_t i = 0; i < n; i += len) {
            std::complex<double> w = 1.0;
            for (std::size_t k = 0; k < len / 2; ++k) {
                const std::complex<double> u = a[i + k], v = a[i + k + len / 2] * w;
                a[i + k] = u + v;
                a[i + k + len / 2] = u - v;
                w *= step;
            }
        }
    }
}

// How far a voice's spectral envelope strays from the vowel's, with its frequencies scaled by shift: the
// spread (standard deviation, in natural log units) of the level of each harmonic of f0 below 4 kHz against
// that envelope at that frequency, from one Hann-windowed block of 32768 frames in the middle. A gain change
// alone gives 0.
inline double envelopeDeviation(const std::vector<float>& x, double rate, double f0, double shift = 1.0) {
    constexpr std::size_t size = 32768;
    const std::size_t start = (x.size() - size) / 2;
    std::vector<std::complex<double>> block(size);
    for (std::size_t i = 0; i < size; ++i) {
        block[i] = (0.5 - 0.5 * std::cos(2.0 * std::numbers::pi * i / size)) * x[start + i];
    }
    fft(block);
    std::vector<double> deviations;
    for (int k = 1; k * f0 < 4000.0; ++k) {
        const double f = k * f0;
        const auto bin = static_cast<std::size_t>(std::lround(f * size / rate));
        double level = 0.0;
        for (std::size_t b = bin - 3; b <= bin + 3; ++b) {
            level = std::max(level, std::abs(block[b]));
        }
        deviations.push_back(std::log(level) - std::log(vowelEnvelope(f / shift)));
    }
    double mean = 0.0;
    for (const double d : deviations) {
        mean += d / static_cast<double>(deviations.size());
    }
    double variance = 0.0;
    for (const double d : deviations) {
        variance += (d - mean) * (d - mean) / static_cast<double>(deviations.size());
    }
    return std::sqrt(variance);
}

// Onset of each click: the first frame within a beat's window whose level reaches half the window's peak.
inline std::vector<double> clickOnsets(const std::vector<float>& x, double period) {
    std::vector<double> onsets;
    for (double centre = 0.0; centre + period / 2 < static_cast<double>(x.size()); centre += period) {
        const auto begin = static_cast<std::size_t>(std::max(0.0, centre - period / 2));
        const auto end = std::min(x.size(), static_cast<std::size_t>(centre + period / 2));
        float peak = 0.0f;
        for (std::size_t i = begin; i < end; ++i) {
            peak = std::max(peak, std::abs(x[i]));
        }
        for (std::size_t i = begin; i < end; ++i) {
            if (std::abs(x[i]) >= 0.5f * peak) {
                onsets.push_back(static_cast<double>(i));
                break;
            }
        }
    }
    return onsets;
}

} // namespace kuvaro::test
