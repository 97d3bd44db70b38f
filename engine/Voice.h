// SPDX-License-Identifier: GPL-2.0-or-later
// The playback state of one sounding note. Written by the audio thread (RT) and by the guarded voice stops
// (OFF); the editor reads a published copy (VoiceView), never the record.
#pragma once

#include "engine/VoiceFilter.h"
#include "record/LoadedSample.h"

#include <cstddef>
#include <cstdint>

namespace kuvaro {

// Ordered so that allocateVoice prefers free voices and voices late in their release.
enum class VoiceState : std::int32_t { Idle = 0, Release = 1, Sustain = 2, Attack = 3 };

struct Voice;

// Adds `count` frames of the voice into pair[0] and pair[1] from `offset` on; rateFactor is 44100 / host
// rate, which sets the gain glide's time constant.
using RenderKernel = void (*)(Voice& voice, float* const* pair, std::int32_t offset, std::int32_t count,
                              float rateFactor);

struct Voice {
    std::int32_t channel; // selects the controller scales' entry; always 0 as events are queued
    std::int32_t slot;
    std::int32_t note; // note-off compares the low 8 bits
    float velocity;
    float attackStep;
    float releaseStep;
    float volume; // the slot's Volum at note-on
    float level;  // envelope output
    float phase;  // progress 0..1 through the current envelope segment
    float releaseLevel;
    VoiceState state;
    std::uint8_t held;
    float targetGain;
    float gain; // smoothed, 0 at note-on
    const LoadedSample* sample;
    double position; // frames, fractional
    float wrapPoint;
    float wrapTarget;
    float endPoint;
    float loopTarget;
    std::uint8_t oneShot;
    std::int32_t outIndex; // first of the two outputs, 0..6
    std::uint8_t filterOn;
    VoiceFilter filter;
    RenderKernel render;
    // Sample frames per output frame: recorded rate / host rate, exactly 1 for the direct kernels.
    float step;
    // The number 1..16 of `render` (see kernelNumber), from which the lane kernels take the same axes.
    std::int32_t kernel;
    // The part of the next control tick's envelope step already covered: a note event between two ticks
    // takes a whole step at its frame and the share of the tick still to come at the next, so that the
    // envelope follows the time since the event wherever the ticks fall.
    float stepCovered;
    // Above 0 when the release ends before the next tick: the frames it still sounds.
    std::int32_t framesToEnd;
};

static_assert(offsetof(Voice, state) == 40);
static_assert(offsetof(Voice, held) == 44);
static_assert(offsetof(Voice, gain) == 52);

constexpr int kVoiceCount = 48;

} // namespace kuvaro
