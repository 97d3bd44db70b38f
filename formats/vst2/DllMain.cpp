// SPDX-License-Identifier: GPL-2.0-or-later
// The Windows library's load and unload hook. The C++ runtime is linked into the DLL, and its emergency pool
// for exceptions (some 19 KiB in the 32-bit DLL, 74 KiB in the 64-bit one) is never given back by itself: a
// host that loads and unloads the plug-in again and again (a rescan, projects opened and closed) would lose
// that much every time. It is given back when the host unloads the library (FreeLibrary: `reserved` is null),
// when no exception of ours can be in flight; at process exit the system takes everything anyway.
#include <windows.h>

namespace __gnu_cxx {
// The C++ runtime's own release of that pool (libstdc++).
void __freeres() noexcept;
} // namespace __gnu_cxx

extern "C" BOOL WINAPI DllMain(HINSTANCE, DWORD reason, LPVOID reserved) {
    if (reason == DLL_PROCESS_DETACH && reserved == nullptr) {
        __gnu_cxx::__freeres();
    }
    return TRUE;
}
