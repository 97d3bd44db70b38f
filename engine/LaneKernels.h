// SPDX-License-Identifier: GPL-2.0-or-later
// The lane kernels: for each kind of voice (channels, filter, rate mode), one routine per instruction set
// that renders a window of frames for a group of voices side by side. RT, except where noted.
#pragma once

#include "engine/LaneGroup.h"

#include <cstdint>

namespace kuvaro {

// Renders up to `frames` frames of the group's live lanes into scratch, laid out as [channel][frame][lane]
// with kLaneWindow frames per channel and `width` lanes per frame, and counts each lane's frames in
// `rendered`. Lanes reach their chunk ends through LaneGroup::endChunk; a one-shot lane that ends
// is stored into its voice and parked.
using LaneWindowKernel = void (*)(LaneGroup& group, std::int32_t frames, float* scratch);

// A kind of voice: index 4 x stereo + 2 x filtered + resampled.
constexpr int laneKind(bool stereo, bool filtered, bool resampled) {
    return (stereo ? 4 : 0) + (filtered ? 2 : 0) + (resampled ? 1 : 0);
}

// Copies the frames each lane rendered out of the scratch into rows of its own: rows[2 l + channel], for the
// group's first `lanes` lanes and `channels` channels.
using LaneSpread = void (*)(const float* scratch, int lanes, int channels, const std::int32_t* rendered,
                            float* const* rows);

// Adds the frames each lane rendered straight into its outputs, lane after lane for every frame:
// outs[2 l] and outs[2 l + 1], a mono lane's one channel into both. For groups taken in an order in which
// the voices meet every output in voice order.
using LaneSpreadAdd = void (*)(const float* scratch, int lanes, int channels, const std::int32_t* rendered,
                               float* const* outs);

// to[f] += from[f] for f below n, one addition per sample.
using LaneAccumulate = void (*)(float* to, const float* from, std::int32_t n);

// A filtered group whose lanes have more than one filter mode (type x 2 + slope, 0..7).
constexpr int kMixedModes = 8;

// A kind's kernels by the group's filter mode, kMixedModes last.
struct LaneModeKernels {
    LaneWindowKernel byMode[kMixedModes + 1];
};

struct LaneKernelTable {
    int width; // lanes per vector
    LaneModeKernels kernels[8];
    LaneSpread spread;
    LaneSpreadAdd spreadAdd;
    LaneAccumulate accumulate;
};

// The tables this build holds; null where the instruction set is not built (non-x86 targets).
const LaneKernelTable* sse2LaneKernels();
const LaneKernelTable* avx2LaneKernels();

} // namespace kuvaro
