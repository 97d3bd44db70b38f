// SPDX-License-Identifier: GPL-2.0-or-later
#include "core/record/Trace.h"

#include "platform/DebugOutput.h"
#include "platform/TickClock.h"

#include <algorithm>
#include <atomic>
#include <cstdarg>
#include <cstdint>
#include <cstdio>
#include <cstring>

namespace kuvaro {
namespace {

// The tick count of the first trace line, set once by whichever thread traces first. An atomic rather than
// a function's static: the guard of such a static costs the Windows DLL a thread record of its runtime
// that is never given back when the host unloads the library.
constexpr std::uint64_t kNoOrigin = ~std::uint64_t{0};
std::atomic<std::uint64_t> traceOrigin{kNoOrigin};

std::uint32_t originFor(std::uint32_t now) {
    std::uint64_t origin = traceOrigin.load(std::memory_order_acquire);
    if (origin == kNoOrigin && traceOrigin.compare_exchange_strong(origin, now, std::memory_order_acq_rel)) {
        return now;
    }
    return static_cast<std::uint32_t>(origin);
}

} // namespace

void traceMessage(const char* format, ...) {
    const std::uint32_t now = tickCount();
    const std::uint32_t elapsed = now - originFor(now);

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
