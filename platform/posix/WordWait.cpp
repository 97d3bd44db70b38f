// SPDX-License-Identifier: GPL-2.0-or-later
#include "platform/WordWait.h"

namespace kuvaro {

// The standard library's wait on a 32-bit word is the futex itself on Linux.
void waitWhileEqual(const std::atomic<std::uint32_t>& word, std::uint32_t expected) {
    word.wait(expected, std::memory_order_acquire);
}

void wakeOneWaiter(std::atomic<std::uint32_t>& word) {
    word.notify_one();
}

} // namespace kuvaro
