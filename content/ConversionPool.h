// SPDX-License-Identifier: GPL-2.0-or-later
// Conversions side by side. Each has an engine state of its own and takes memory while it runs (the engine's
// working set beside the block it fills), so the pool is sized twice: no more at once than the processors
// the process may use (its affinity), and a second or later one only while the working memory of those in
// hand stays within the budget. CT: any thread but the audio thread.
#pragma once

#include <cstddef>
#include <cstdint>

namespace kuvaro {

struct ConversionJobs {
    void* context = nullptr;
    std::size_t count = 0;
    // What job i takes while it runs, in bytes.
    std::uint64_t (*workingBytes)(void* context, std::size_t i) = nullptr;
    void (*run)(void* context, std::size_t i) = nullptr;
};

// How many conversions the pool would run at once for `count` jobs: the usable processors, at most count.
std::size_t conversionThreads(std::size_t count);

// Runs every job once, on the calling thread and up to conversionThreads(count) - 1 threads of the process's
// own, and returns when all have run. A job starts beside others only while the working bytes of those in
// hand and its own stay within workingBudget; one job always runs, however large. Returns the most jobs
// that ran at once.
std::size_t runConversions(const ConversionJobs& jobs, std::uint64_t workingBudget);

} // namespace kuvaro
