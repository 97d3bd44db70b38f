// SPDX-License-Identifier: GPL-2.0-or-later
#include "instrument/WorkerThread.h"

#include "platform/WordWait.h"
#include "record/Trace.h"

namespace kuvaro {

WorkerThread::WorkerThread(Job job, void* owner) : job_(job), owner_(owner) {
    if (!thread_.start(&WorkerThread::run, this)) {
        traceMessage("WorkerThread: no thread could be started\n");
    }
}

// The wake count is the one thing shared: the worker sleeps on it (no lock on the waking side) and runs the
// job whenever it has moved.
void WorkerThread::wake() {
    wakes_.fetch_add(1, std::memory_order_release);
    wakeOneWaiter(wakes_);
}

void WorkerThread::stop() {
    if (!thread_.started()) {
        return;
    }
    stopping_.store(true);
    wake();
    thread_.join();
}

void WorkerThread::run(void* self) {
    auto& worker = *static_cast<WorkerThread*>(self);
    std::uint32_t seen = 0;
    for (;;) {
        waitWhileEqual(worker.wakes_, seen);
        // The count first: a stop's wake that it already holds must not be waited for again. A count that
        // holds the stop's wake also shows the stop.
        seen = worker.wakes_.load(std::memory_order_acquire);
        if (worker.stopping_.load()) {
            return;
        }
        worker.job_(worker.owner_);
    }
}

} // namespace kuvaro
