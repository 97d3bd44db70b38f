// SPDX-License-Identifier: GPL-2.0-or-later
#include "instrument/HostTempo.h"

#include <cmath>

namespace kuvaro {

bool HostTempo::publish(const HostTime& time, std::int32_t frames, float rate) {
    if (!time.hasTempo() || !(time.tempo > 0.0) || !std::isfinite(time.tempo) || frames <= 0) {
        return false;
    }
    const float tempo = boundedSlotTempo(static_cast<float>(time.tempo));
    if (tempo != candidate_) {
        // A ramp restarts the wait at every block: nothing converts until the tempo holds.
        candidate_ = tempo;
        candidateBounded_ = static_cast<float>(time.tempo) != tempo;
        heldFrames_ = 0.0f;
    }
    // Every kSteadySeconds that the tempo holds the worker is woken once: the first time to convert, later
    // to convert what came into the slots meanwhile (it leaves slots at the tempo alone).
    heldFrames_ += static_cast<float>(frames);
    const float needed = kSteadySeconds * rate;
    if (heldFrames_ < needed) {
        return false;
    }
    heldFrames_ -= needed;
    bounded_.store(candidateBounded_, std::memory_order_relaxed);
    steady_.store(tempo, std::memory_order_release);
    return true;
}

} // namespace kuvaro
