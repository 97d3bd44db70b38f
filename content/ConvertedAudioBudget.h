// SPDX-License-Identifier: GPL-2.0-or-later
// How much converted audio the loaded samples may hold together. A conversion reserves its block before it
// runs and gives it back when the block is freed; one that does not fit is not run, and its slot keeps the
// recording's own audio. Any thread: the count is one atomic.
#pragma once

#include <atomic>
#include <cstdint>

namespace kuvaro {

class ConvertedAudioBudget {
public:
    // 1 GiB where the address space is wide, 384 MiB in a 32-bit host's.
    static constexpr std::uint64_t kDefaultLimit =
        sizeof(void*) >= 8 ? std::uint64_t{1} << 30 : std::uint64_t{384} << 20;

    explicit ConvertedAudioBudget(std::uint64_t limit = kDefaultLimit) : limit_(limit) {}
    ConvertedAudioBudget(const ConvertedAudioBudget&) = delete;
    ConvertedAudioBudget& operator=(const ConvertedAudioBudget&) = delete;

    // CT, while nothing converts (what is held stays held, even beyond a lower limit).
    void setLimit(std::uint64_t limit) { limit_.store(limit, std::memory_order_relaxed); }
    std::uint64_t limit() const { return limit_.load(std::memory_order_relaxed); }
    std::uint64_t held() const { return held_.load(std::memory_order_relaxed); }

    // Takes bytes from what is left; false, taking nothing, when they do not fit.
    bool reserve(std::uint64_t bytes) {
        std::uint64_t now = held_.load(std::memory_order_relaxed);
        do {
            if (bytes > limit() || now > limit() - bytes) {
                return false;
            }
        } while (!held_.compare_exchange_weak(now, now + bytes, std::memory_order_relaxed));
        return true;
    }
    void release(std::uint64_t bytes) { held_.fetch_sub(bytes, std::memory_order_relaxed); }

private:
    std::atomic<std::uint64_t> limit_;
    std::atomic<std::uint64_t> held_{0};
};

} // namespace kuvaro
