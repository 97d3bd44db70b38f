// SPDX-License-Identifier: GPL-2.0-or-later
#include "platform/DebugOutput.h"

#include <windows.h>

namespace kuvaro {

// Passes lines to the Windows debugger output, which is always reported as wanted.
bool debugOutputWanted() {
    return true;
}

void debugOutput(const char* line) {
    OutputDebugStringA(line);
}

} // namespace kuvaro
