// SPDX-License-Identifier: GPL-2.0-or-later
// runApart, as the scan and the state round trip use it: what the body writes and its status come back, and a
// body that outlives its time limit is reported as not finished, within about that limit.
#include "host/validator/ApartRun.h"

#include <gtest/gtest.h>

#include <chrono>
#include <thread>
#include <unistd.h>

namespace kuvaro::host {
namespace {

TEST(ApartRun, BringsBackOutputAndStatus) {
    const ApartResult result = runApart([](int fd) { return ::write(fd, "apart", 5) == 5 ? 3 : 1; }, 20);
    EXPECT_TRUE(result.started);
    EXPECT_TRUE(result.finished);
    EXPECT_FALSE(result.crashed);
    EXPECT_EQ(result.exitCode, 3);
    EXPECT_EQ(result.output, "apart");
}

TEST(ApartRun, StopsABodyPastItsLimit) {
    const auto start = std::chrono::steady_clock::now();
    const ApartResult result = runApart(
        [](int) {
            std::this_thread::sleep_for(std::chrono::seconds(30));
            return 0;
        },
        1);
    const auto took = std::chrono::steady_clock::now() - start;
    EXPECT_TRUE(result.started);
    EXPECT_FALSE(result.finished);
    EXPECT_LT(took, std::chrono::seconds(10));
}

} // namespace
} // namespace kuvaro::host
