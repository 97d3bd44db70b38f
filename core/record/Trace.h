// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once

namespace kuvaro {

// Writes "[seconds.milliseconds] message" to the platform's debug output, the time counted from the first
// trace line. Messages carry their own newline; message and line are each cut at 255 characters. CT only:
// never from the audio thread.
void traceMessage(const char* format, ...) __attribute__((format(printf, 1, 2)));

} // namespace kuvaro
