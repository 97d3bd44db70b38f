// SPDX-License-Identifier: GPL-2.0-or-later
#include "instrument/WorkerThread.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <thread>

namespace kuvaro {
namespace {

void countRun(void* owner) {
    static_cast<std::atomic<int>*>(owner)->fetch_add(1);
}

// Waits (for a hang's sake, not a speed's) until the job has run at least `runs` times.
bool ranAtLeast(const std::atomic<int>& counter, int runs) {
    const auto giveUp = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (counter.load() < runs) {
        if (std::chrono::steady_clock::now() > giveUp) {
            return false;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return true;
}

TEST(WorkerThread, EveryWakeIsFollowedByARunOfTheJob) {
    std::atomic<int> runs{0};
    WorkerThread worker(&countRun, &runs);
    for (int wake = 1; wake <= 200; ++wake) {
        worker.wake();
        ASSERT_TRUE(ranAtLeast(runs, wake)) << "wake " << wake << " was lost";
    }
}

// A plug-in starts its worker when the host creates it and stops it when the host closes it: a stop request
// that the worker never sees hangs the host's unload (seen with one start in a few hundred on Windows).
TEST(WorkerThread, StartsAndStopsManyTimesWithWakesBeforeAndDuringTheStop) {
    std::atomic<int> runs{0};
    for (int cycle = 0; cycle < 2000; ++cycle) {
        WorkerThread worker(&countRun, &runs);
        if (cycle % 2 == 0) {
            worker.wake();
        }
        if (cycle % 3 == 0) {
            std::this_thread::yield();
        }
    }
    std::atomic<int> afterStop{0};
    WorkerThread stopped(&countRun, &afterStop);
    stopped.stop();
    stopped.wake();
    stopped.stop();
    EXPECT_EQ(afterStop.load(), 0);
}

} // namespace
} // namespace kuvaro
