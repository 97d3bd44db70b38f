// SPDX-License-Identifier: GPL-2.0-or-later
#include "host/validator/SignalStats.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>

namespace kuvaro::host {

// Sorts the samples of a rendered block by kind, adds blocks up into a run, and turns the totals
// into a verdict and into text for result lines. A block's figures come from measureBlock, which
// leaves seconds at 0; the two add overloads fold blocks, or whole runs, into one RunStats that
// sane then judges. NaN and infinite samples are counted but kept out of peak, so a broken run can
// still show an ordinary level.
BlockStats measureBlock(const std::vector<float*>& outputs, int frames, int guard, float guardValue) {
    BlockStats stats;
    for (float* output : outputs) {
        for (int i = 0; i < frames; ++i) {
            const float v = output[i];
            switch (std::fpclassify(v)) {
            case FP_NAN:
                ++stats.nans;
                stats.silent = false;
                break;
            case FP_INFINITE:
                ++stats.infinities;
                stats.silent = false;
                break;
            // Subnormals make a block not silent and are counted, but they do not raise peak, and
            // sane does not look at them.
            case FP_SUBNORMAL:
                ++stats.subnormals;
                stats.silent = false;
                break;
            case FP_ZERO:
                break;
            default:
                stats.silent = false;
                stats.peak = std::max(stats.peak, std::fabs(v));
            }
        }
        // Each buffer must hold frames + guard values, because this loop reads on past the block:
        // with 256 frames and a guard of 8 it looks at indices 256 to 263.
        for (int i = frames; i < frames + guard; ++i) {
            // Compared bitwise: the guard value must come back unchanged, not merely equal.
            if (std::memcmp(&output[i], &guardValue, sizeof guardValue) != 0) {
                stats.overrun = true;
            }
        }
    }
    return stats;
}

void RunStats::add(const BlockStats& block) {
    ++blocks;
    silentBlocks += block.silent ? 1 : 0;
    worstSeconds = std::max(worstSeconds, block.seconds);
    totalSeconds += block.seconds;
    peak = std::max(peak, block.peak);
    nans += block.nans;
    infinities += block.infinities;
    subnormals += block.subnormals;
    // Counts blocks, not samples: several changed guard values in one block add one.
    overruns += block.overrun ? 1 : 0;
}

void RunStats::add(const RunStats& run) {
    blocks += run.blocks;
    silentBlocks += run.silentBlocks;
    worstSeconds = std::max(worstSeconds, run.worstSeconds);
    totalSeconds += run.totalSeconds;
    peak = std::max(peak, run.peak);
    nans += run.nans;
    infinities += run.infinities;
    subnormals += run.subnormals;
    overruns += run.overruns;
}

// All four tests run, so why can list several faults, joined by commas. A run without blocks
// passes, since its totals are all zero.
bool RunStats::sane(std::string& why) const {
    why.clear();
    const auto append = [&why](const std::string& text) { why += (why.empty() ? "" : ", ") + text; };
    if (nans > 0) {
        append(std::to_string(nans) + " NaN values");
    }
    if (infinities > 0) {
        append(std::to_string(infinities) + " infinite values");
    }
    if (peak > kMaxSanePeak) {
        append("peak " + formatDecibels(peak) + " (above +40 dBFS)");
    }
    if (overruns > 0) {
        append(std::to_string(overruns) + " blocks wrote past their last frame");
    }
    return why.empty();
}

std::string describeRun(const RunStats& run) {
    return std::to_string(run.blocks) + " blocks, peak " + formatDecibels(run.peak) + ", worst block " +
           formatMicroseconds(run.worstSeconds);
}

std::string formatMicroseconds(double seconds) {
    char text[32];
    std::snprintf(text, sizeof text, "%.0f us", seconds * 1e6);
    return text;
}

std::string formatValue(float value) {
    char text[32];
    std::snprintf(text, sizeof text, "%g", static_cast<double>(value));
    return text;
}

// Zero has no logarithm, hence the word instead of a number. A peak of 0.5 gives "-6.0 dBFS", and
// 100 gives "+40.0 dBFS".
std::string formatDecibels(float peak) {
    if (peak <= 0.0f) {
        return "silence";
    }
    char text[32];
    std::snprintf(text, sizeof text, "%+.1f dBFS", 20.0 * std::log10(static_cast<double>(peak)));
    return text;
}

// Picks an existing value and does not interpolate. With 10 values, 0.5 takes index 5 of the
// sorted order, and 1.0 would give 10 and is held to 9. The fraction must not be negative, as it
// becomes an unsigned index.
double percentile(std::vector<double>& values, double fraction) {
    if (values.empty()) {
        return 0.0;
    }
    const std::size_t at =
        std::min(values.size() - 1, static_cast<std::size_t>(fraction * static_cast<double>(values.size())));
    std::nth_element(values.begin(), values.begin() + static_cast<std::ptrdiff_t>(at), values.end());
    return values[at];
}

} // namespace kuvaro::host
