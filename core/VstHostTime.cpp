// SPDX-License-Identifier: GPL-2.0-or-later
#include "core/VstHostTime.h"

namespace kuvaro {

HostTime hostTimeOf(const VstTimeInfo* info) {
    HostTime time;
    if (info == nullptr) {
        return time;
    }
    const std::int32_t flags = info->flags;
    // Assigned, not or-ed: this starts the flag set, so it has to precede the two conditional
    // additions below.
    time.flags = HostTime::kSamplePositionValid;
    time.samplePosition = info->samplePos;
    if (flags & kVstTransportPlaying) {
        time.flags |= HostTime::kPlaying;
    }
    // Without the host's tempo flag, tempo keeps its initial value and kTempoValid stays clear.
    if (flags & kVstTempoValid) {
        time.flags |= HostTime::kTempoValid;
        time.tempo = info->tempo;
    }
    return time;
}

} // namespace kuvaro
