// SPDX-License-Identifier: GPL-2.0-or-later
#include "platform/WordWait.h"

#include <windows.h>

namespace kuvaro {

// Not the standard library's wait: the MinGW one locks a mutex to notify and can lose a wake (a worker that
// never saw its stop request hung a plug-in's unload), where the system's own address wait does neither.
static_assert(sizeof(std::atomic<std::uint32_t>) == sizeof(std::uint32_t));

void waitWhileEqual(const std::atomic<std::uint32_t>& word, std::uint32_t expected) {
    while (word.load(std::memory_order_acquire) == expected) {
        WaitOnAddress(const_cast<std::atomic<std::uint32_t>*>(&word), &expected, sizeof expected, INFINITE);
    }
}

void wakeOneWaiter(std::atomic<std::uint32_t>& word) {
    WakeByAddressSingle(&word);
}

} // namespace kuvaro
