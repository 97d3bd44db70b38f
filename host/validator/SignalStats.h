// SPDX-License-Identifier: GPL-2.0-or-later
// What the validator measures in a plug-in's output: bad values, level, silence, writes past the block, and
// the time a block took.
// Threads: any thread (pure arithmetic on samples).
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace kuvaro::host {

// +40 dBFS: no sane instrument output comes near it.
inline constexpr float kMaxSanePeak = 100.0f;

struct BlockStats {
    double seconds = 0.0; // processEvents plus process, wall time
    float peak = 0.0f;
    std::int64_t nans = 0;
    std::int64_t infinities = 0;
    std::int64_t subnormals = 0;
    bool silent = true;   // every value of every output exactly 0
    bool overrun = false; // a value behind the block's last frame changed
};

// Scans frames values of each of the outputs; `guard` values behind each block must still equal guardValue.
BlockStats measureBlock(const std::vector<float*>& outputs, int frames, int guard, float guardValue);

// Blocks of one run, summed up.
struct RunStats {
    std::int64_t blocks = 0;
    std::int64_t silentBlocks = 0;
    double worstSeconds = 0.0;
    double totalSeconds = 0.0;
    float peak = 0.0f;
    std::int64_t nans = 0;
    std::int64_t infinities = 0;
    std::int64_t subnormals = 0;
    std::int64_t overruns = 0;

    void add(const BlockStats& block);
    void add(const RunStats& run);
    // No NaN, no infinity, nothing above +40 dBFS, nothing written past a block; else why says what.
    bool sane(std::string& why) const;
};

// "N blocks, peak P, worst W" for a result line.
std::string describeRun(const RunStats& run);
std::string formatMicroseconds(double seconds);
std::string formatValue(float value); // %g: 1e+30, nan, -inf
std::string formatDecibels(float peak);

// Percentile (0..1) of a set of block times; the set is reordered.
double percentile(std::vector<double>& values, double fraction);

} // namespace kuvaro::host
