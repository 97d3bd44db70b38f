// SPDX-License-Identifier: GPL-2.0-or-later
#include "core/record/Trace.h"

#include "platform/DebugOutput.h"
#include "platform/TickClock.h"

#include <algorithm>
#include <cstdarg>
#include <cstdint>
#include <cstdio>
#include <cstring>

namespace kuvaro {

void traceMessage(const char* format, ...) {
    static const std::uint32_t origin = tickCount();
    const std::uint32_t elapsed = tickCount() - origin;

    char message[256];
    va_list args;
    va_start(args, format);
    std::vsnprintf(message, sizeof message, format, args);
    va_end(args);

    char line[256];
    const int prefix = std::snprintf(line, sizeof line, "[%u.%03u] ", elapsed / 1000u, elapsed % 1000u);
    const std::size_t used = prefix > 0 ? static_cast<std::size_t>(prefix) : 0;
    const std::size_t room = sizeof line - 1 - used;
    const std::size_t length = std::min(std::strlen(message), room);
    std::memcpy(line + used, message, length);
    line[used + length] = 0;
    debugOutput(line);
}

} // namespace kuvaro
