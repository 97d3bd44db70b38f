// SPDX-License-Identifier: GPL-2.0-or-later
#include "engine/TickGrid.h"

#include <cmath>

namespace kuvaro {

namespace {

constexpr std::int64_t kMicroTicks = 1000000; // millihertz x 0.001 s per tick

} // namespace

std::int64_t gridRate(float rate) {
    return std::llround(static_cast<double>(rate) * 1000.0);
}

std::int64_t songTickFrame(std::int64_t k, std::int64_t rate) {
    return (k * rate + kMicroTicks - 1) / kMicroTicks;
}

float songTickLead(std::int64_t k, std::int64_t rate) {
    const std::int64_t part = k * rate % kMicroTicks;
    return part == 0 ? 0.0f : static_cast<float>(kMicroTicks - part) / static_cast<float>(kMicroTicks);
}

std::int64_t firstSongTickFrom(std::int64_t frame, std::int64_t rate) {
    if (frame <= 0 || rate <= 0) {
        return 0;
    }
    // songTickFrame(k) >= frame exactly when k x rate > (frame - 1) x 10^6.
    return (frame - 1) * kMicroTicks / rate + 1;
}

std::int64_t songFrameOf(const HostTime& time) {
    if (!time.playing() || !time.hasSamplePosition()) {
        return -1;
    }
    const double position = time.samplePosition;
    // Written so that NaN fails too.
    if (!(position >= 0.0 && position <= static_cast<double>(kLastSongFrame))) {
        return -1;
    }
    return std::llround(position);
}

} // namespace kuvaro
