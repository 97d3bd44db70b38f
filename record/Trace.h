// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once

namespace kuvaro {

// Writes "[seconds.milliseconds] message" to the platform's debug output, the time counted from the first
// trace line, when the platform wants trace lines at all (debugOutputWanted). Messages carry their own
// newline; a message is cut at 255 characters, and each of its lines gets its own time stamp and is cut at
// 255 characters with it. Any thread: on an audio thread (one that has run block processing) the lines are
// handed over without I/O, and the next trace line of another thread writes them first; what does not fit
// the 32 waiting lines is dropped and counted.
void traceMessage(const char* format, ...) __attribute__((format(printf, 1, 2)));

// OFF: writes the lines handed over, whatever thread calls. For the plug-in's destruction, so that a host
// that renders and destroys on one thread still sees its lines.
void traceFlush();

} // namespace kuvaro
