// SPDX-License-Identifier: GPL-2.0-or-later
// What the Windows library does so that a host may load and unload it again and again (a rescan, projects
// opened and closed) without losing memory or handles each time.
//
// The C++ runtime is linked into the DLL, and its emergency pool for exceptions (some 19 KiB in the 32-bit
// DLL, 74 KiB in the 64-bit one) is never given back by itself. It is given back when the host unloads the
// library (FreeLibrary: `reserved` is null), when no exception of ours can be in flight; at process exit the
// system takes everything anyway.
//
// The runtime's one-time initialisations (the unwinder's frame registration as the 32-bit DLL loads, static
// locals, thread-locals) go through pthread_once. The threads library's own once gives the calling thread a
// record of its own for cancellation (a duplicate of the thread's handle, an event): on a host's thread,
// which never ends while the DLL is loaded, nothing gives that back, and the next load makes another. The
// link sends the runtime's calls here instead (--wrap=pthread_once), to a once that needs no record: nothing
// of ours is ever cancelled.
#include <pthread.h>
#include <windows.h>

namespace __gnu_cxx {
// The C++ runtime's own release of that pool (libstdc++).
void __freeres() noexcept;
} // namespace __gnu_cxx

namespace {

// The threads library's values: 0 not yet run, 1 done; 2 while a first caller runs it.
constexpr LONG kOnceDone = 1;
constexpr LONG kOnceRunning = 2;

} // namespace

extern "C" int __wrap_pthread_once(pthread_once_t* once, void (*routine)()) {
    if (!once || !routine) {
        return EINVAL;
    }
    volatile LONG* state = reinterpret_cast<volatile LONG*>(once);
    if (InterlockedCompareExchange(state, kOnceRunning, 0) == 0) {
        routine();
        InterlockedExchange(state, kOnceDone);
        return 0;
    }
    // Another thread runs it: these are short set-ups, done at most once per load.
    while (InterlockedCompareExchange(state, kOnceDone, kOnceDone) != kOnceDone) {
        SwitchToThread();
    }
    return 0;
}

extern "C" BOOL WINAPI DllMain(HINSTANCE, DWORD reason, LPVOID reserved) {
    if (reason == DLL_PROCESS_DETACH && reserved == nullptr) {
        __gnu_cxx::__freeres();
    }
    return TRUE;
}
