// SPDX-License-Identifier: GPL-2.0-or-later
#include "platform/UsableProcessors.h"

#include <bit>
#include <cstdint>
#include <windows.h>

namespace kuvaro {

// Counts the processors the process's affinity mask allows, 4 for a mask of 0x0F, and falls back
// to the system's count; the result is at least 1.
int usableProcessorCount() {
    DWORD_PTR process = 0;
    DWORD_PTR system = 0;
    if (GetProcessAffinityMask(GetCurrentProcess(), &process, &system) && process != 0) {
        return std::popcount(static_cast<std::uintptr_t>(process));
    }
    SYSTEM_INFO info;
    GetSystemInfo(&info);
    return info.dwNumberOfProcessors > 0 ? static_cast<int>(info.dwNumberOfProcessors) : 1;
}

} // namespace kuvaro
