// SPDX-License-Identifier: GPL-2.0-or-later
#include "host/Environment.h"

#include <cstdlib>

namespace kuvaro::host {

// A null value removes the variable; any other, even an empty one, replaces its setting.
void setEnvironment(const char* name, const char* value) {
    if (value) {
        ::setenv(name, value, 1);
    } else {
        ::unsetenv(name);
    }
}

} // namespace kuvaro::host
