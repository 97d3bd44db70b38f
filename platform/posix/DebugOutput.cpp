// SPDX-License-Identifier: GPL-2.0-or-later
#include "platform/DebugOutput.h"

#include <cstdlib>
#include <cstring>
#include <unistd.h>

namespace kuvaro {

bool debugOutputWanted() {
    // Read every time, so that a process can switch the trace on or off as it goes.
    const char* wanted = std::getenv("KUVARO_TRACE");
    return wanted && *wanted;
}

void debugOutput(const char* line) {
    // One write per line, so lines from several threads or instances never interleave.
    const ssize_t ignored = ::write(STDERR_FILENO, line, std::strlen(line));
    (void)ignored;
}

} // namespace kuvaro
