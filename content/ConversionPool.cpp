// SPDX-License-Identifier: GPL-2.0-or-later
#include "content/ConversionPool.h"

#include "platform/SystemThread.h"
#include "platform/UsableProcessors.h"
#include "platform/WordWait.h"

#include <algorithm>
#include <atomic>
#include <thread>
#include <vector>

namespace kuvaro {
namespace {

// The pool's few counts change under a spin lock held for a handful of instructions, and a job waiting for
// room sleeps until they change: no lock or condition of the threads library, so that the host's thread,
// which runs jobs too, is given no per-thread state of the library's (see SystemThread).
class Pool {
public:
    Pool(const ConversionJobs& jobs, std::uint64_t budget) : jobs_(jobs), budget_(budget) {}

    void work() {
        for (;;) {
            lock();
            if (next_ == jobs_.count) {
                unlock();
                return;
            }
            const std::size_t i = next_++;
            unlock();
            const std::uint64_t bytes = jobs_.workingBytes ? jobs_.workingBytes(jobs_.context, i) : 0;
            admit(bytes);
            jobs_.run(jobs_.context, i);
            lock();
            inHand_ -= bytes;
            --running_;
            unlock();
            announce();
        }
    }

    std::size_t mostAtOnce() const { return mostAtOnce_; }

private:
    void admit(std::uint64_t bytes) {
        for (;;) {
            const std::uint32_t seen = changes_.load(std::memory_order_acquire);
            lock();
            const bool room = running_ == 0 || inHand_ + bytes <= budget_;
            if (room) {
                inHand_ += bytes;
                ++running_;
                mostAtOnce_ = std::max(mostAtOnce_, running_);
            }
            unlock();
            if (room) {
                announce(); // another waiter may fit beside this one
                return;
            }
            waitWhileEqual(changes_, seen);
        }
    }
    void announce() {
        changes_.fetch_add(1, std::memory_order_release);
        wakeOneWaiter(changes_);
    }
    void lock() {
        while (busy_.test_and_set(std::memory_order_acquire)) {
            std::this_thread::yield();
        }
    }
    void unlock() { busy_.clear(std::memory_order_release); }

    const ConversionJobs& jobs_;
    const std::uint64_t budget_;
    std::atomic_flag busy_ = ATOMIC_FLAG_INIT;
    std::atomic<std::uint32_t> changes_{0};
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
