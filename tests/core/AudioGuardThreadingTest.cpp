// SPDX-License-Identifier: GPL-2.0-or-later
// Guarded work and block rendering on two threads must never overlap, also for blocks that outlast the
// guard's nominal wait. The shared buffer is plain memory on purpose: any overlap is also a data race that
// ThreadSanitizer reports.
#include "record/AudioGuard.h"

#include <atomic>
#include <chrono>
#include <gtest/gtest.h>
#include <thread>
#include <vector>

namespace kuvaro {
namespace {

TEST(AudioGuardThreading, GuardedWorkNeverOverlapsABlock) {
    AudioGuard guard;
    std::vector<int> shared(256, 0);
    std::atomic<bool> blockActive{false};
    std::atomic<bool> stop{false};
    std::atomic<int> overlaps{0};
    std::atomic<int> rendered{0}, refused{0};

    std::thread audio([&] {
        int block = 0;
        while (!stop.load()) {
            if (!guard.beginBlock()) {
                refused.fetch_add(1);
                std::this_thread::yield();
                continue;
            }
            blockActive.store(true);
            for (int& value : shared) {
                value += 1;
            }
            // Now and then a block far longer than the 23 ms the guard waits nominally.
            if (++block % 50 == 0) {
                std::this_thread::sleep_for(std::chrono::milliseconds(40));
            }
            blockActive.store(false);
            guard.endBlock();
            rendered.fetch_add(1);
        }
    });

    for (int round = 0; round < 300; ++round) {
        guard.enter();
        if (round % 3 == 0) {
            guard.enter(); // nesting
        }
        if (blockActive.load()) {
            overlaps.fetch_add(1);
        }
        for (int& value : shared) {
            value -= 1;
        }
        if (blockActive.load()) {
            overlaps.fetch_add(1);
        }
        if (round % 3 == 0) {
            guard.leave();
        }
        guard.leave();
        std::this_thread::sleep_for(std::chrono::microseconds(200));
    }
    stop.store(true);
    audio.join();

    EXPECT_EQ(overlaps.load(), 0);
    EXPECT_GT(rendered.load(), 0);
    EXPECT_EQ(guard.depth(), 0);
}

} // namespace
} // namespace kuvaro
