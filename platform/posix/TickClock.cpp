// SPDX-License-Identifier: GPL-2.0-or-later
#include "platform/TickClock.h"

#include <time.h>

namespace kuvaro {

// Monotonic milliseconds, unaffected by clock changes, cut to 32 bits: the count wraps after about
// 49.7 days.
std::uint32_t tickCount() {
    timespec now{};
    clock_gettime(CLOCK_MONOTONIC, &now);
    const std::uint64_t ms =
        static_cast<std::uint64_t>(now.tv_sec) * 1000u + static_cast<std::uint64_t>(now.tv_nsec) / 1000000u;
    return static_cast<std::uint32_t>(ms);
}

} // namespace kuvaro
