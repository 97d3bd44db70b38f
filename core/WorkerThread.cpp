// SPDX-License-Identifier: GPL-2.0-or-later
#include "core/WorkerThread.h"

#include "core/record/Trace.h"

#include <system_error>

namespace kuvaro {

WorkerThread::WorkerThread(Job job, void* owner) : job_(job), owner_(owner) {
    try {
        thread_ = std::thread([this] { run(); });
    } catch (const std::system_error&) {
        traceMessage("WorkerThread: no thread could be started\n");
    }
}

// The wake count is the one thing shared: the worker sleeps on it (a futex on Linux, no lock on the waking
// side) and runs the job whenever it has moved.
void WorkerThread::wake() {
    wakes_.fetch_add(1, std::memory_order_release);
    wakes_.notify_one();
}

void WorkerThread::stop() {
    if (!thread_.joinable()) {
        return;
    }
    stopping_.store(true);
    wake();
    thread_.join();
}

void WorkerThread::run() {
    std::uint32_t seen = 0;
    for (;;) {
        wakes_.wait(seen, std::memory_order_acquire);
        if (stopping_.load()) {
            return;
        }
        seen = wakes_.load(std::memory_order_acquire);
        job_(owner_);
    }
}

} // namespace kuvaro
