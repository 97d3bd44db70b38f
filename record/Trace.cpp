// SPDX-License-Identifier: GPL-2.0-or-later
#include "record/Trace.h"

#include "record/AudioThreads.h"
#include "record/TraceRing.h"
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

constexpr std::size_t kLineSize = TraceRing::kLineSize;

constinit TraceRing handedOver;

// The tick clock at the first trace line; the first caller sets it without a lock or a static guard.
std::uint32_t millisecondsSinceFirstLine() {
    static constinit std::atomic<std::int64_t> origin{-1};
    const std::uint32_t now = tickCount();
    std::int64_t expected = -1;
    if (origin.compare_exchange_strong(expected, now, std::memory_order_relaxed)) {
        return 0;
    }
    return now - static_cast<std::uint32_t>(expected);
}

// "[seconds.milliseconds] " and as much of text as fits a line, up to and with its first newline; returns
// where the rest of the text starts.
const char* formatLine(char* line, std::uint32_t elapsed, const char* text) {
    const int prefix = std::snprintf(line, kLineSize, "[%u.%03u] ", elapsed / 1000u, elapsed % 1000u);
    const std::size_t used = prefix > 0 ? static_cast<std::size_t>(prefix) : 0;
    const char* newline = std::strchr(text, '\n');
    const std::size_t whole = newline ? static_cast<std::size_t>(newline - text) + 1 : std::strlen(text);
    const std::size_t length = std::min(whole, kLineSize - 1 - used);
    std::memcpy(line + used, text, length);
    line[used + length] = 0;
    return text + whole;
}

// Lines the audio thread handed over come first, in their order, and then a note of any that did not fit.
void writeHandedOver() {
    char line[kLineSize];
    while (handedOver.pop(line)) {
        debugOutput(line);
    }
    if (const std::uint32_t dropped = handedOver.takeDropped()) {
        char message[64];
        std::snprintf(message, sizeof message, "trace: %u lines from an audio thread dropped\n", dropped);
        formatLine(line, millisecondsSinceFirstLine(), message);
        debugOutput(line);
    }
}

} // namespace

void traceMessage(const char* format, ...) {
    if (!debugOutputWanted()) {
        return;
    }
    const std::uint32_t elapsed = millisecondsSinceFirstLine();

    char message[kLineSize];
    va_list args;
    va_start(args, format);
    std::vsnprintf(message, sizeof message, format, args);
    va_end(args);

    // No I/O on an audio thread: its lines wait for the next line of another thread.
    const bool audioThread = onAudioThread();
    if (!audioThread) {
        writeHandedOver();
    }
    // Every line of a message gets its time stamp, also the lines of a text with newlines in it.
    const char* rest = message;
    do {
        char line[kLineSize];
        rest = formatLine(line, elapsed, rest);
        if (audioThread) {
            handedOver.push(line);
        } else {
            debugOutput(line);
        }
    } while (*rest);
}

void traceFlush() {
    writeHandedOver();
}

} // namespace kuvaro
