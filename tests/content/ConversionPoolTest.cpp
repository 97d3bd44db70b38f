// SPDX-License-Identifier: GPL-2.0-or-later
// The pool conversions run in: no more at once than the processors the process may use, and beyond the first
// only while their working memory fits the budget.
#include "content/ConversionPool.h"
#include "platform/UsableProcessors.h"

#include <atomic>
#include <chrono>
#include <gtest/gtest.h>
#include <sched.h>
#include <thread>
#include <vector>

namespace kuvaro {
namespace {

struct CountingJobs {
    std::uint64_t bytes = 0;
    std::atomic<int> running{0};
    std::atomic<int> most{0};
    std::vector<std::atomic<int>> runs;

    explicit CountingJobs(std::size_t count, std::uint64_t each) : bytes(each), runs(count) {}

    ConversionJobs jobs() {
        ConversionJobs jobs;
        jobs.context = this;
        jobs.count = runs.size();
        jobs.workingBytes = [](void* context, std::size_t) {
            return static_cast<CountingJobs*>(context)->bytes;
        };
        jobs.run = [](void* context, std::size_t i) {
            auto& self = *static_cast<CountingJobs*>(context);
            const int now = self.running.fetch_add(1) + 1;
            for (int seen = self.most.load(); now > seen && !self.most.compare_exchange_weak(seen, now);) {
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
            self.runs[i].fetch_add(1);
            self.running.fetch_sub(1);
        };
        return jobs;
    }
};

TEST(ConversionPool, AsManyAtOnceAsTheProcessorsAndTheBudgetAllow) {
    const std::size_t processors = static_cast<std::size_t>(usableProcessorCount());
    ASSERT_GE(processors, 1u);
    EXPECT_EQ(conversionThreads(1000), processors);
    EXPECT_EQ(conversionThreads(1), 1u);

    const struct {
        std::uint64_t each;
        std::uint64_t budget;
        std::size_t mostAtOnce; // at most
    } cases[] = {
        {10, 1000, processors}, // room for all
        {600, 1000, 1},         // two would not fit
        {5000, 1000, 1},        // one alone runs, however large
        {400, 1000, std::min<std::size_t>(processors, 2)},
    };
    for (const auto& c : cases) {
        CountingJobs counting(12, c.each);
        const std::size_t reported = runConversions(counting.jobs(), c.budget);
        EXPECT_LE(static_cast<std::size_t>(counting.most.load()), c.mostAtOnce) << c.each;
        EXPECT_EQ(reported, static_cast<std::size_t>(counting.most.load())) << c.each;
        for (const auto& runs : counting.runs) {
            EXPECT_EQ(runs.load(), 1) << c.each;
        }
    }
}

// A host, a container or the user may narrow the processors a process runs on; the pool follows.
TEST(ConversionPool, FollowsTheAffinity) {
    cpu_set_t saved;
    ASSERT_EQ(sched_getaffinity(0, sizeof saved, &saved), 0);
    int first = 0;
    while (!CPU_ISSET(first, &saved)) {
        ++first;
    }
    cpu_set_t one;
    CPU_ZERO(&one);
    CPU_SET(first, &one);
    ASSERT_EQ(sched_setaffinity(0, sizeof one, &one), 0);
    EXPECT_EQ(usableProcessorCount(), 1);
    EXPECT_EQ(conversionThreads(48), 1u);
    CountingJobs counting(4, 1);
    EXPECT_EQ(runConversions(counting.jobs(), 1000), 1u);
    ASSERT_EQ(sched_setaffinity(0, sizeof saved, &saved), 0);
    EXPECT_EQ(usableProcessorCount(), CPU_COUNT(&saved));
}

} // namespace
} // namespace kuvaro
