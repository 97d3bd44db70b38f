// SPDX-License-Identifier: GPL-2.0-or-later
// Every sounding voice of a segment between two control ticks rendered at once, packed by kind into SIMD
// lanes (4 with SSE2, 8 with AVX2, chosen at run time), with the results of the one-voice kernels run one
// after the other in voice order, bit for bit: each filtered voice draws the noise from the seed advanced
// by the draws of the voices before it, and every output sample takes the voices' frames in voice order.
// Fixed-size storage only. RT unless noted.
#pragma once

#include "engine/LaneGroup.h"
#include "engine/LaneKernels.h"

#include <cstdint>

namespace kuvaro {

class VoiceLanes {
public:
    VoiceLanes();

    // The widest lanes this build and processor run: 8, 4, or 1 (one voice at a time).
    static int widestLanes();

    // OFF: 1 renders one voice at a time through its own kernel; 4 or 8 through lanes, limited to
    // widestLanes().
    void setLanes(int lanes);
    int lanes() const { return table_ != nullptr ? table_->width : 1; }

    // Adds `frames` frames of the voices (sounding, with sample data, in voice order, their output pairs
    // present) into their output pairs from `offset`, and leaves noiseSeed where the one-voice kernels
    // would. Unfiltered direct voices, and voices too few to fill lanes profitably, go through their own
    // kernels at their place in voice order.
    void render(Voice* const* voices, int count, float* const* outputs, std::int32_t offset,
                std::int32_t frames, float rateFactor);

private:
    // Per kind whole groups and at most one part-filled one (of at least three voices).
    static constexpr int kMaxGroups = kVoiceCount / 3 + 8;

    void packGroups(Voice* const* voices, int count, std::int32_t frames, float rateFactor);
    void renderWindow(Voice* const* voices, int count, float* const* outputs, std::int32_t at,
                      std::int32_t frames, float rateFactor);
    // Whether taking the groups in order, lane after lane, meets every output buffer's voices in voice
    // order; then the lanes add into the outputs at once, without copies in voice order.
    bool meetsOutputsInOrder(Voice* const* voices, int count, float* const* outputs) const;

    const LaneKernelTable* table_ = nullptr;
    LaneGroup groups_[kMaxGroups];
    int groupKind_[kMaxGroups];
    int groupMode_[kMaxGroups]; // the lanes' filter mode, or kMixedModes
    const LaneKernelTable* groupTable_[kMaxGroups];
    int laneVoice_[kMaxGroups][kMaxLanes]; // index into the call's voices
    int groupCount_ = 0;
    std::uint32_t startSeed_[kVoiceCount];
    std::int32_t rendered_[kVoiceCount];
    bool ownKernel_[kVoiceCount];        // rendered through its own kernel, window by window
    std::uint32_t ownSeed_[kVoiceCount]; // such a voice's noise seed between windows
    bool direct_ = false;                // the groups add straight into the outputs
    float groupScratch_[2 * kLaneWindow * kMaxLanes];
    float voiceScratch_[kVoiceCount][2][kLaneWindow];
};

} // namespace kuvaro
