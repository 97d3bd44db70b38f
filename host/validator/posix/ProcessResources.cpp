// SPDX-License-Identifier: GPL-2.0-or-later
#include "host/validator/ProcessResources.h"

#include <dirent.h>
#include <fstream>
#include <malloc.h>

namespace kuvaro::host {
namespace {

// Measures the process's threads, open files and heap use, and tells whether a library is still
// mapped, from the /proc file system and the allocator's own figures.
int countEntries(const char* folder) {
    int count = 0;
    if (DIR* dir = ::opendir(folder)) {
        while (const dirent* entry = ::readdir(dir)) {
            count += entry->d_name[0] != '.' ? 1 : 0;
        }
        ::closedir(dir);
    }
    return count;
}

} // namespace

ProcessResources measureProcessResources() {
    ProcessResources now;
    now.threads = countEntries("/proc/self/task");
    // Includes the descriptor that opendir() itself holds during the count, which cancels out when
    // two measurements are compared.
    now.files = countEntries("/proc/self/fd");
    now.heapBytes = static_cast<long long>(::mallinfo2().uordblks);
    return now;
}

bool libraryStillMapped(const std::string& path) {
    std::ifstream maps("/proc/self/maps");
    // For a path without a slash, npos + 1 wraps to 0 and the whole path is kept.
    const std::string name = path.substr(path.find_last_of('/') + 1);
    for (std::string line; std::getline(maps, line);) {
        if (line.find(name) != std::string::npos) {
            return true;
        }
    }
    return false;
}

} // namespace kuvaro::host
