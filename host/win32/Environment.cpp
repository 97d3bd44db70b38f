// SPDX-License-Identifier: GPL-2.0-or-later
#include "host/Environment.h"

#include <cstdlib>
#include <windows.h>

namespace kuvaro::host {

// Both copies: the C library's, which getenv reads, and the process's, which child processes inherit. An
// empty value removes the variable on Windows, which is what the callers mean by it too.
void setEnvironment(const char* name, const char* value) {
    _putenv_s(name, value ? value : "");
    SetEnvironmentVariableA(name, value && *value ? value : nullptr);
}

} // namespace kuvaro::host
