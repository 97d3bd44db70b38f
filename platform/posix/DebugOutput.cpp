// SPDX-License-Identifier: GPL-2.0-or-later
#include "platform/DebugOutput.h"

#include <cstring>
#include <unistd.h>

namespace kuvaro {

void debugOutput(const char* line) {
    // One write per line, so lines from several threads or instances never interleave.
    const ssize_t ignored = ::write(STDERR_FILENO, line, std::strlen(line));
    (void)ignored;
}

} // namespace kuvaro
