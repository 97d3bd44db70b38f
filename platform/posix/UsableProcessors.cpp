// SPDX-License-Identifier: GPL-2.0-or-later
#include "platform/UsableProcessors.h"

#include <sched.h>
#include <unistd.h>

namespace kuvaro {

int usableProcessorCount() {
    cpu_set_t set;
    CPU_ZERO(&set);
    if (sched_getaffinity(0, sizeof set, &set) == 0) {
        const int count = CPU_COUNT(&set);
        if (count > 0) {
            return count;
        }
    }
    // An affinity wider than the set can name: the processors online.
    const long online = sysconf(_SC_NPROCESSORS_ONLN);
    return online > 0 ? static_cast<int>(online) : 1;
}

} // namespace kuvaro
