// SPDX-License-Identifier: GPL-2.0-or-later
#include "content/ConversionPool.h"

#include "platform/SystemThread.h"
#include "platform/UsableProcessors.h"

#include <algorithm>
#include <condition_variable>
#include <mutex>
#include <vector>

namespace kuvaro {
namespace {

class Pool {
public:
    Pool(const ConversionJobs& jobs, std::uint64_t budget) : jobs_(jobs), budget_(budget) {}

    void work() {
        for (;;) {
            std::size_t i;
            std::uint64_t bytes;
            {
                std::unique_lock<std::mutex> lock(mutex_);
                if (next_ == jobs_.count) {
                    return;
                }
                i = next_++;
                bytes = jobs_.workingBytes ? jobs_.workingBytes(jobs_.context, i) : 0;
                admitted_.wait(lock, [&] { return running_ == 0 || inHand_ + bytes <= budget_; });
                inHand_ += bytes;
                ++running_;
                mostAtOnce_ = std::max(mostAtOnce_, running_);
            }
            jobs_.run(jobs_.context, i);
            {
                const std::lock_guard<std::mutex> lock(mutex_);
                inHand_ -= bytes;
                --running_;
            }
            admitted_.notify_all();
        }
    }

    std::size_t mostAtOnce() const { return mostAtOnce_; }

private:
    const ConversionJobs& jobs_;
    const std::uint64_t budget_;
    std::mutex mutex_;
    std::condition_variable admitted_;
    std::size_t next_ = 0;
    std::size_t running_ = 0;
    std::size_t mostAtOnce_ = 0;
    std::uint64_t inHand_ = 0;
};

} // namespace

std::size_t conversionThreads(std::size_t count) {
    return std::min(count, static_cast<std::size_t>(std::max(1, usableProcessorCount())));
}

std::size_t runConversions(const ConversionJobs& jobs, std::uint64_t workingBudget) {
    if (jobs.count == 0 || !jobs.run) {
        return 0;
    }
    Pool pool(jobs, workingBudget);
    const SystemThread::Body work = [](void* context) { static_cast<Pool*>(context)->work(); };
    // The system's own threads: see SystemThread.
    std::vector<SystemThread> helpers(conversionThreads(jobs.count) - 1);
    for (SystemThread& helper : helpers) {
        if (!helper.start(work, &pool)) {
            break; // fewer helpers: the calling thread takes what is left
        }
    }
    pool.work();
    for (SystemThread& helper : helpers) {
        helper.join();
    }
    return pool.mostAtOnce();
}

} // namespace kuvaro
