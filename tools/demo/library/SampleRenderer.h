// SPDX-License-Identifier: GPL-2.0-or-later
// Plays a sample's notes and finishes them into 16-bit audio of exactly its whole-bar length.
#pragma once

#include "tools/demo/library/LibraryModel.h"

#include <cstdint>
#include <vector>

namespace kuvaro::demo {

// A finished sample: interleaved 16-bit frames.
struct RenderedSample {
    int rate = 44100;
    int channels = 2;
    std::vector<std::int16_t> samples; // frames x channels

    std::size_t frames() const { return samples.size() / static_cast<std::size_t>(channels); }
};

// The level every sample is brought to: -1 dBFS.
constexpr double kTargetPeak = 0.8912509381337456;

RenderedSample renderSample(const SampleRecipe& recipe);

} // namespace kuvaro::demo
