// SPDX-License-Identifier: GPL-2.0-or-later
#include "record/AudioGuard.h"

#include <chrono>
#include <gtest/gtest.h>
#include <thread>

namespace kuvaro {
namespace {

TEST(AudioGuard, BlockRendersOnlyWhileNotHeld) {
    AudioGuard guard;
    ASSERT_TRUE(guard.beginBlock());
    EXPECT_TRUE(guard.inProcess());
    guard.endBlock();
    EXPECT_FALSE(guard.inProcess());
    EXPECT_FALSE(guard.skipped());

    guard.enter();
    EXPECT_FALSE(guard.beginBlock());
    EXPECT_TRUE(guard.skipped());
    EXPECT_FALSE(guard.inProcess());
    guard.leave();
    EXPECT_TRUE(guard.beginBlock());
    EXPECT_FALSE(guard.skipped());
    guard.endBlock();
}

TEST(AudioGuard, NestedEnterReturnsAtOnceWhileBlockInFlight) {
    AudioGuard guard;
    guard.enter();
    ASSERT_EQ(guard.depth(), 1);
    guard.leave();
    // A block in flight on this same thread: an outer enter would wait, a nested one must not.
    ASSERT_TRUE(guard.beginBlock());
    std::thread holder([&] {
        guard.enter();
        guard.enter();
        EXPECT_EQ(guard.depth(), 2);
        guard.leave();
        guard.leave();
    });
    std::this_thread::sleep_for(std::chrono::milliseconds(40));
    EXPECT_EQ(guard.depth(), 1);  // the outer enter is still waiting for the block
    EXPECT_TRUE(guard.skipped()); // the nominal 23 ms wait has run out and was recorded
    guard.endBlock();
    holder.join();
    EXPECT_EQ(guard.depth(), 0);
}

} // namespace
} // namespace kuvaro
