// SPDX-License-Identifier: GPL-2.0-or-later
#include "platform/WordWait.h"

#include <windows.h>

namespace kuvaro {
namespace {

// Not the standard library's wait: the MinGW one locks a mutex to notify and can lose a wake (a worker that
// never saw its stop request hung a plug-in's unload), where the system's own address wait does neither.
// It came with Windows 8: looked up rather than imported, so that the DLL still loads on Windows 7, where a
// waiter looks again every 10 ms instead.
using WaitOnAddressCall = BOOL(WINAPI*)(volatile VOID*, PVOID, SIZE_T, DWORD);
using WakeByAddressCall = VOID(WINAPI*)(PVOID);

struct AddressWait {
    WaitOnAddressCall wait = nullptr;
    WakeByAddressCall wake = nullptr;
};

AddressWait findAddressWait() {
    AddressWait calls;
    if (HMODULE system = GetModuleHandleA("kernelbase.dll")) {
        calls.wait = reinterpret_cast<WaitOnAddressCall>(
            reinterpret_cast<void*>(GetProcAddress(system, "WaitOnAddress")));
        calls.wake = reinterpret_cast<WakeByAddressCall>(
            reinterpret_cast<void*>(GetProcAddress(system, "WakeByAddressSingle")));
    }
    return calls.wait && calls.wake ? calls : AddressWait{};
}

// Looked up when the module loads (a module already loaded, so no loader work), never on a realtime thread.
const AddressWait addressWait = findAddressWait();

} // namespace

static_assert(sizeof(std::atomic<std::uint32_t>) == sizeof(std::uint32_t));

void waitWhileEqual(const std::atomic<std::uint32_t>& word, std::uint32_t expected) {
    while (word.load(std::memory_order_acquire) == expected) {
        if (addressWait.wait) {
            addressWait.wait(const_cast<std::atomic<std::uint32_t>*>(&word), &expected, sizeof expected,
                             INFINITE);
        } else {
            Sleep(10);
        }
    }
}

void wakeOneWaiter(std::atomic<std::uint32_t>& word) {
    if (addressWait.wake) {
        addressWait.wake(&word);
    }
}

} // namespace kuvaro
