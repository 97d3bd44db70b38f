// SPDX-License-Identifier: GPL-2.0-or-later
#include "core/record/AudioThreads.h"

#include <atomic>
#include <cstddef>
#include <thread>

namespace kuvaro {
namespace {

// Hosts that process tracks in parallel have several audio threads; a thread that is no longer known (more
// than 16 of them, or its slot reused) only loses its mark.
constexpr std::size_t kKnownThreads = 16;
static_assert(std::atomic<std::thread::id>::is_always_lock_free);

std::atomic<std::thread::id> knownThreads[kKnownThreads];
std::atomic<std::size_t> nextReplaced{0};

} // namespace

void markAudioThread() {
    const std::thread::id self = std::this_thread::get_id();
    if (onAudioThread()) {
        return;
    }
    for (std::atomic<std::thread::id>& slot : knownThreads) {
        std::thread::id empty{};
        if (slot.load(std::memory_order_relaxed) == empty &&
            slot.compare_exchange_strong(empty, self, std::memory_order_relaxed)) {
            return;
        }
    }
    knownThreads[nextReplaced.fetch_add(1, std::memory_order_relaxed) % kKnownThreads].store(
        self, std::memory_order_relaxed);
}

bool onAudioThread() {
    const std::thread::id self = std::this_thread::get_id();
    for (const std::atomic<std::thread::id>& slot : knownThreads) {
        if (slot.load(std::memory_order_relaxed) == self) {
            return true;
        }
    }
    return false;
}

} // namespace kuvaro
