// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once

namespace kuvaro {

// Any thread, no I/O. Whether trace lines are wanted at all: on Linux only when KUVARO_TRACE is set to a
// non-empty value (a host's log is no place for them otherwise); on Windows always, as the debug output is
// seen only by an attached debugger.
bool debugOutputWanted();

// CT. Hands one finished trace line to the platform's debug output, in a single write.
void debugOutput(const char* line);

} // namespace kuvaro
