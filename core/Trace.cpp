// SPDX-License-Identifier: GPL-2.0-or-later
#include "core/Trace.h"

#include "platform/DebugOutput.h"
#include "platform/TickClock.h"

#include <cstdarg>
#include <cstdint>
#include <cstdio>

namespace kuvaro {

// Formats a printf-style message, puts the time since the first call in front and passes the line
// to debugOutput.
void traceMessage(const char* format, ...) {
    static const std::uint32_t origin = tickCount();
    // Unsigned subtraction stays right across a wrap of the tick count; 12345 prints as [12.345].
    const std::uint32_t elapsed = tickCount() - origin;

    char message[256];
    va_list args;
    va_start(args, format);
    std::vsnprintf(message, sizeof message, format, args);
    va_end(args);

    char line[256];
    std::snprintf(line, sizeof line, "[%u.%03u] %s", elapsed / 1000u, elapsed % 1000u, message);
    debugOutput(line);
}

} // namespace kuvaro
