// SPDX-License-Identifier: GPL-2.0-or-later
// A thread of the plug-in object's own, for work that a call on a realtime thread hands on instead of doing
// it there. The job runs on the worker, once per wake; wakes that come while it runs make it run once more.
#pragma once

#include "platform/SystemThread.h"

#include <atomic>
#include <cstdint>

namespace kuvaro {

class WorkerThread {
public:
    using Job = void (*)(void* owner);

    // CT. Starts the thread; without one (the system refused it) wakes do nothing, and the work waits for a
    // caller that does it itself.
    WorkerThread(Job job, void* owner);
    ~WorkerThread() { stop(); }
    WorkerThread(const WorkerThread&) = delete;
    WorkerThread& operator=(const WorkerThread&) = delete;

    // Any thread (RT): never allocates, locks or waits.
    void wake();
    // CT: lets the job in hand finish and ends the thread; later wakes do nothing.
    void stop();
    // Any thread: wakes reach a thread that will run the job.
    bool running() const { return thread_.started() && !stopping_.load(); }

private:
    static void run(void* self);

    Job job_;
    void* owner_;
    std::atomic<std::uint32_t> wakes_{0};
    std::atomic<bool> stopping_{false};
    SystemThread thread_;
};

} // namespace kuvaro
