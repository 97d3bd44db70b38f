// SPDX-License-Identifier: GPL-2.0-or-later
#include "platform/TickClock.h"

#include <windows.h>

namespace kuvaro {

// Milliseconds since Windows started, wrapping after about 49.7 days.
std::uint32_t tickCount() {
    return static_cast<std::uint32_t>(GetTickCount());
}

} // namespace kuvaro
