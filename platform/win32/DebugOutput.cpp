// SPDX-License-Identifier: GPL-2.0-or-later
#include "platform/DebugOutput.h"

#include <windows.h>

namespace kuvaro {

void debugOutput(const char* line) {
    OutputDebugStringA(line);
}

} // namespace kuvaro
