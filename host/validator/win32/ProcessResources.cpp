// SPDX-License-Identifier: GPL-2.0-or-later
#include "host/validator/ProcessResources.h"

#include <malloc.h>
#include <windows.h>

#include <tlhelp32.h>

namespace kuvaro::host {

// Measures the process's threads, open handles and used heap bytes, and tells whether a library is
// still mapped. Each figure is taken independently, so one that cannot be had does not stop the
// others.
ProcessResources measureProcessResources() {
    ProcessResources now;
    const DWORD self = GetCurrentProcessId();
    HANDLE snapshot = CreateToolhelp32Snapshot(TH32CS_SNAPTHREAD, 0);
    if (snapshot != INVALID_HANDLE_VALUE) {
        THREADENTRY32 thread{};
        thread.dwSize = sizeof thread;
        for (BOOL more = Thread32First(snapshot, &thread); more; more = Thread32Next(snapshot, &thread)) {
            // The snapshot lists the threads of the whole system, so the owner has to be compared.
            now.threads += thread.th32OwnerProcessID == self ? 1 : 0;
        }
        CloseHandle(snapshot);
    }
    DWORD handles = 0;
    if (GetProcessHandleCount(GetCurrentProcess(), &handles)) {
        // This counts kernel handles of every kind, events and threads included, not just files.
        now.files = static_cast<int>(handles);
    }
    // The C library's heap, which the plug-in's operator new and malloc draw from.
    _HEAPINFO entry{};
    while (_heapwalk(&entry) == _HEAPOK) {
        if (entry._useflag == _USEDENTRY) {
            now.heapBytes += static_cast<long long>(entry._size);
        }
    }
    return now;
}

bool libraryStillMapped(const std::string& path) {
    // Asking adds no reference, so the check itself cannot keep the library loaded.
    return GetModuleHandleA(path.c_str()) != nullptr;
}

} // namespace kuvaro::host
