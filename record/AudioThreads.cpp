// SPDX-License-Identifier: GPL-2.0-or-later
#include "record/AudioThreads.h"

#include "platform/ThreadIdentity.h"

#include <atomic>
#include <cstddef>

namespace kuvaro {
namespace {

// Hosts that process tracks in parallel have several audio threads; a thread that is no longer known (more
// than 16 of them, or its slot reused) only loses its mark.
constexpr std::size_t kKnownThreads = 16;
static_assert(std::atomic<ThreadId>::is_always_lock_free);

std::atomic<ThreadId> knownThreads[kKnownThreads];
std::atomic<std::size_t> nextReplaced{0};

} // namespace

void markAudioThread() {
    const ThreadId self = currentThreadId();
    if (onAudioThread()) {
        return;
    }
    for (std::atomic<ThreadId>& slot : knownThreads) {
        ThreadId empty = kNoThread;
        if (slot.load(std::memory_order_relaxed) == empty &&
            slot.compare_exchange_strong(empty, self, std::memory_order_relaxed)) {
            return;
        }
    }
    knownThreads[nextReplaced.fetch_add(1, std::memory_order_relaxed) % kKnownThreads].store(
        self, std::memory_order_relaxed);
}

bool onAudioThread() {
    const ThreadId self = currentThreadId();
    for (const std::atomic<ThreadId>& slot : knownThreads) {
        if (slot.load(std::memory_order_relaxed) == self) {
            return true;
        }
    }
    return false;
}

} // namespace kuvaro
