// SPDX-License-Identifier: GPL-2.0-or-later
#include "record/AudioGuard.h"

#include "platform/TickClock.h"

#include <thread>

namespace kuvaro {

// Both sides use sequentially consistent operations: the UI side raises depth and then reads inProcess, the
// audio side raises inProcess and then reads depth, so at least one of them sees the other.
void AudioGuard::enter() {
    if (depth_.fetch_add(1) + 1 > 1 || !inProcess_.load()) {
        return;
    }
    std::uint32_t limit =
        static_cast<std::uint32_t>(static_cast<float>(nominalBlockSize_) / nominalSampleRate_ * 1000.0f);
    if (limit < 1) {
        limit = 1;
    }
    std::uint32_t start = tickCount();
    while (inProcess_.load()) {
        const std::uint32_t now = tickCount();
        if (now < start) {
            start = now; // the tick clock wrapped
        }
        // A block that outlasts the nominal wait is recorded, but the caller still waits for it to end.
        if (now - start >= limit) {
            skipped_.store(true);
        }
        std::this_thread::yield();
    }
}

void AudioGuard::leave() {
    depth_.fetch_sub(1);
}

bool AudioGuard::beginBlock() {
    if (depth_.load() > 0) {
        skipped_.store(true);
        return false;
    }
    inProcess_.store(true);
    if (depth_.load() > 0) {
        inProcess_.store(false);
        skipped_.store(true);
        return false;
    }
    skipped_.store(false);
    return true;
}

void AudioGuard::endBlock() {
    inProcess_.store(false);
    skipped_.store(depth_.load() > 0);
}

} // namespace kuvaro
