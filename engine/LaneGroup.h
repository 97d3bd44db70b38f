// SPDX-License-Identifier: GPL-2.0-or-later
// Up to eight voices of one kind (channels, filter, rate mode) side by side, one per SIMD lane, in arrays
// a vector loads whole. Each lane keeps its own position, gain, filter and noise seed and walks its own
// chunks; the lane kernels render the frames, the scalar code here handles each lane's chunk ends exactly
// as the one-voice kernels do. RT.
#pragma once

#include "engine/VoiceBoundaries.h"

#include <cstdint>

namespace kuvaro {

constexpr int kMaxLanes = 8;

// The frames rendered between two window flushes; a segment between two ticks renders in windows of
// this many frames.
constexpr std::int32_t kLaneWindow = 64;

struct LaneGroup {
    // Read by the lane kernels' frame loops.
    double position[kMaxLanes];
    double step[kMaxLanes];            // resampled: +-step per frame; direct: 0 (the index steps instead)
    std::int32_t index[kMaxLanes];     // direct: the frame read next
    std::int32_t indexStep[kMaxLanes]; // direct: +-1
    std::int32_t lastIndex[kMaxLanes]; // resampled: the highest first tap
    const std::int16_t* channel0[kMaxLanes];
    const std::int16_t* channel1[kMaxLanes];
    float gain[kMaxLanes];
    float target[kMaxLanes]; // the glide's target, floored
    float feedback[kMaxLanes];
    float k[kMaxLanes];
    float p[kMaxLanes];
    float noiseDepth[kMaxLanes];
    std::uint32_t seed[kMaxLanes];
    // Filter mode masks: all bits set where the lane's mode has the 24 dB slope, or is of type 0, 1, 2.
    std::int32_t slopeMask[kMaxLanes];
    std::int32_t typeMask[3][kMaxLanes];
    float stage[2][4][kMaxLanes];
    float prevInput[2][kMaxLanes];
    float glide; // 0.005 x rateFactor, the same for every voice

    // Each lane's chunk, handled by the scalar code.
    Voice* voice[kMaxLanes];
    VoiceBounds bounds[kMaxLanes];
    ChunkPlan chunk[kMaxLanes];
    std::int32_t chunkLeft[kMaxLanes];  // frames of the current chunk still to render
    std::int32_t framesLeft[kMaxLanes]; // frames of the call after the current chunk
    std::int32_t rendered[kMaxLanes];   // frames rendered in the current window
    bool reverse[kMaxLanes];
    bool direct[kMaxLanes];
    bool live[kMaxLanes];  // still rendering in this call
    bool ended[kMaxLanes]; // a one-shot voice that reached its end
    int lanes;             // lanes in use, from 0
    int filterChannels;    // 0 unfiltered, else 1 or 2

    // Fills lane l from a voice for a call of `frames` frames: its state, its first chunk and, for a
    // filtered voice, the noise seed it starts from.
    void setUpLane(int l, Voice& voice, std::int32_t frames, float rateFactor, std::uint32_t startSeed);
    // A lane with nothing to play, which reads zeros from a buffer of its own.
    void parkLane(int l);
    // The chunk of lane l has rendered all its frames: its boundaries as in the one-voice kernels, then
    // the next chunk, or the lane stops for this call.
    void endChunk(int l);
    // Lane l's state back into its voice.
    void storeLane(int l) const;

private:
    // The chunk from lane l's position with the call's frames left; a chunk may be empty (a boundary at the
    // position itself), whose end endChunk handles at once.
    void planNextChunk(int l);
};

} // namespace kuvaro
