// SPDX-License-Identifier: GPL-2.0-or-later
#include "host/CompareCommand.h"

#include "host/WavReader.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <ostream>
#include <vector>

namespace kuvaro::host {
namespace {

// Floats as integers that count in units in the last place, in order across zero.
std::int64_t ordered(float value) {
    std::int32_t bits = 0;
    std::memcpy(&bits, &value, sizeof bits);
    return bits >= 0 ? bits : std::int64_t{INT32_MIN} - bits;
}

std::int64_t ulps(float a, float b) {
    if (std::isnan(a) || std::isnan(b)) {
        return std::isnan(a) && std::isnan(b) ? 0 : INT64_MAX;
    }
    return std::llabs(ordered(a) - ordered(b));
}

// The level of an absolute difference against full scale.
double dbfs(double difference) {
    return difference > 0.0 ? 20.0 * std::log10(difference) : -HUGE_VAL;
}

int compareSamples(const WavAudio& reference, const WavAudio& other, const CompareRule& rule,
                   std::ostream& out) {
    std::size_t identical = 0;
    std::int64_t worst = 0;
    std::size_t worstAt = 0;
    double largest = 0.0; // absolute; NaN against a number counts as infinite
    for (std::size_t i = 0; i < reference.samples.size(); ++i) {
        const float a = reference.samples[i];
        const float b = other.samples[i];
        const std::int64_t distance = ulps(a, b);
        identical += distance == 0 ? 1 : 0;
        if (distance > worst) {
            worst = distance;
            worstAt = i;
        }
        if (distance != 0) {
            const double apart = std::isnan(a) || std::isnan(b) ? HUGE_VAL : std::fabs(double{a} - double{b});
            largest = std::max(largest, apart);
        }
    }
    char line[256];
    std::snprintf(line, sizeof line, "%zu frames of %d channels: %zu of %zu samples identical (%.4f%%)",
                  reference.frames(), reference.channels, identical, reference.samples.size(),
                  reference.samples.empty() ? 100.0
                                            : 100.0 * static_cast<double>(identical) /
                                                  static_cast<double>(reference.samples.size()));
    out << line;
    if (worst > 0) {
        const std::size_t channels = static_cast<std::size_t>(reference.channels);
        std::snprintf(line, sizeof line,
                      ", the largest difference %lld ULP (%g against %g) at frame %zu of channel %zu, the "
                      "largest in level %.1f dBFS",
                      static_cast<long long>(worst), static_cast<double>(other.samples[worstAt]),
                      static_cast<double>(reference.samples[worstAt]), worstAt / channels, worstAt % channels,
                      dbfs(largest));
        out << line;
    }
    out << "\n";
    if (rule.byLevel) {
        const bool same = dbfs(largest) <= rule.withinDbfs;
        std::snprintf(line, sizeof line,
                      same ? "PASS  the renders agree within %.1f dBFS\n"
                           : "FAIL  the renders differ by more than %.1f dBFS\n",
                      rule.withinDbfs);
        out << line;
        return same ? 0 : 1;
    }
    const bool same = worst <= 1;
    out << (same ? "PASS  the renders agree within 1 ULP\n"
                 : "FAIL  the renders differ by more than 1 ULP\n");
    return same ? 0 : 1;
}

// Energies of 10-ms frames of the channels' sum.
struct FrameEnergies {
    std::vector<double> energy;
    double floor; // -50 dBFS over a frame

    explicit FrameEnergies(const WavAudio& audio) {
        const std::size_t hop = static_cast<std::size_t>(std::max(audio.sampleRate / 100, 1));
        const std::size_t channels = static_cast<std::size_t>(audio.channels);
        energy.assign(audio.frames() / hop, 0.0);
        for (std::size_t f = 0; f < energy.size(); ++f) {
            for (std::size_t i = f * hop; i < (f + 1) * hop; ++i) {
                double sum = 0.0;
                for (std::size_t c = 0; c < channels; ++c) {
                    sum += audio.samples[i * channels + c];
                }
                energy[f] += sum * sum;
            }
        }
        floor = 1e-5 * static_cast<double>(hop);
    }
    // Frame f holds more than `factor` times the mean energy of the 40 ms before it, above the floor.
    bool risesAt(std::size_t f, double factor) const {
        if (f < 4 || f >= energy.size()) {
            return false;
        }
        const double before = (energy[f - 1] + energy[f - 2] + energy[f - 3] + energy[f - 4]) / 4.0;
        return energy[f] > floor && energy[f] > factor * before;
    }
};

// Attacks: frames whose energy jumps to four times that of the 40 ms before, at least 50 ms apart.
std::vector<std::size_t> onsetsOf(const FrameEnergies& frames) {
    std::vector<std::size_t> onsets;
    for (std::size_t f = 4; f < frames.energy.size(); ++f) {
        if (frames.risesAt(f, 4.0) && (onsets.empty() || f - onsets.back() >= 5)) {
            onsets.push_back(f);
        }
    }
    return onsets;
}

// How many of `from` have a partner in the other render within `tolerance` frames, and the largest distance
// among those. A partner is a rise to twice the energy before it: the same hit may jump fourfold in one
// render and only threefold in another (engines sharpen or smear transients differently), and a threshold
// would count that as a missing attack.
std::size_t matched(const std::vector<std::size_t>& from, const FrameEnergies& other, std::size_t tolerance,
                    std::size_t& largest) {
    std::size_t count = 0;
    for (std::size_t onset : from) {
        for (std::size_t distance = 0; distance <= tolerance; ++distance) {
            if (other.risesAt(onset + distance, 2.0) ||
                (onset >= distance && other.risesAt(onset - distance, 2.0))) {
                ++count;
                largest = std::max(largest, distance);
                break;
            }
        }
    }
    return count;
}

int compareOnsets(const WavAudio& reference, const WavAudio& other, std::ostream& out) {
    const FrameEnergies ra(reference);
    const FrameEnergies rb(other);
    const std::vector<std::size_t> a = onsetsOf(ra);
    const std::vector<std::size_t> b = onsetsOf(rb);
    std::size_t largest = 0;
    const std::size_t forward = matched(a, rb, 2, largest);
    const std::size_t backward = matched(b, ra, 2, largest);
    out << a.size() << " attacks in the reference, " << b.size() << " in the other; " << forward << " and "
        << backward << " of them have a partner within 20 ms (the farthest " << largest * 10 << " ms)\n";
    const bool same = !a.empty() && forward == a.size() && backward == b.size();
    out << (same ? "PASS  the attacks fall on the same grid\n"
                 : "FAIL  the attacks do not fall on the same grid\n");
    return same ? 0 : 1;
}

} // namespace

int runCompare(const std::string& reference, const std::string& other, const CompareRule& rule,
               std::ostream& out, std::ostream& err) {
    WavAudio a;
    WavAudio b;
    std::string error;
    if (!readWav(reference, a, error) || !readWav(other, b, error)) {
        err << "kuvaro-host compare: " << error << "\n";
        return 2;
    }
    if (a.sampleRate != b.sampleRate || a.channels != b.channels || a.frames() != b.frames()) {
        out << "FAIL  the renders differ in shape: " << a.frames() << " frames of " << a.channels
            << " channels at " << a.sampleRate << " Hz against " << b.frames() << " of " << b.channels
            << " at " << b.sampleRate << " Hz\n";
        return 1;
    }
    return rule.onsets ? compareOnsets(a, b, out) : compareSamples(a, b, rule, out);
}

} // namespace kuvaro::host
