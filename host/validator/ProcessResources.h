// SPDX-License-Identifier: GPL-2.0-or-later
// What the validator's own process holds, to see what a plug-in leaves behind after it is unloaded. Host
// thread only.
// Threads: CT, any of the validator's threads.
#pragma once

#include <string>

namespace kuvaro::host {

struct ProcessResources {
    int threads = 0;
    int files = 0; // open file descriptors (POSIX) or handles (Windows)
    long long heapBytes = 0;
};

ProcessResources measureProcessResources();

// The library at `path` is still mapped into the process.
bool libraryStillMapped(const std::string& path);

} // namespace kuvaro::host
