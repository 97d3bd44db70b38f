// SPDX-License-Identifier: GPL-2.0-or-later
// Following the host's tempo: the global "Host tempo" switch after the slots' parameters, and the tempo the
// host reports, which the audio thread publishes and the worker converts the slots to once it has held for
// a quarter of a second. Threads as tagged; everything shared goes through atomics.
#pragma once

#include "record/InstrumentHost.h"
#include "record/Program.h"
#include "record/SlotParameters.h"

#include <atomic>
#include <cstdint>

namespace kuvaro {

class HostTempo {
public:
    // Frames a tempo must hold before the slots convert to it: 250 ms at the block's rate.
    static constexpr float kSteadySeconds = 0.25f;

    // Any thread (RT): the switch as a parameter value, on from 0.5.
    void setSwitch(float value) { switch_.store(value, std::memory_order_relaxed); }
    float switchValue() const { return switch_.load(std::memory_order_relaxed); }
    bool on() const { return switchValue() >= 0.5f; }

    // RT, once a block: the host's time for a block of `frames` frames at `rate`. A tempo that is not a
    // positive finite number is no tempo (the last good one stays); others are bounded to the slots' range.
    // True each time the tempo has held for another kSteadySeconds: the caller wakes the worker.
    bool publish(const HostTime& time, std::int32_t frames, float rate);

    // CT: the tempo that has held, bounded (0 before any); whether the host's was outside the range.
    float steadyTempo() const { return steady_.load(std::memory_order_acquire); }
    bool steadyWasBounded() const { return bounded_.load(std::memory_order_relaxed); }
    // CT: the tempo the slots were converted to, 0 for none.
    float followed() const { return followed_.load(std::memory_order_relaxed); }
    void setFollowed(float tempo) { followed_.store(tempo, std::memory_order_relaxed); }

private:
    std::atomic<float> switch_{0.0f};
    std::atomic<float> steady_{0.0f};
    std::atomic<bool> bounded_{false};
    std::atomic<float> followed_{0.0f};
    // Audio thread only: the tempo of the last blocks and how long it has held.
    float candidate_ = 0.0f;
    bool candidateBounded_ = false;
    float heldFrames_ = 0.0f;
};

} // namespace kuvaro
