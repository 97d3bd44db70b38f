// SPDX-License-Identifier: GPL-2.0-or-later
// Finished trace lines waiting to be written: the audio thread hands its lines over here instead of doing
// I/O, and the next trace line of another thread writes them. A bounded lock-free queue of whole lines (any
// number of threads on either side); it never allocates and never waits: RT and CT.
#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>

namespace kuvaro {

class TraceRing {
public:
    static constexpr std::size_t kLines = 32;
    static constexpr std::size_t kLineSize = 256; // with the NUL, as a trace line

    // Any thread. Queues a copy of the line (cut to kLineSize - 1 characters); false, and the line counted as
    // dropped, when the ring is full.
    bool push(const char* line);
    // Any thread. Takes the oldest line into out (kLineSize bytes); false when there is none.
    bool pop(char* out);
    // Any thread. The lines dropped since the last call, and none from then on.
    std::uint32_t takeDropped();

private:
    // A cell's turn is held as its sequence number minus its index, so that a zero-filled ring is empty
    // and ready: no constructor has to run before the first line.
    struct Cell {
        std::atomic<std::size_t> turn;
        char line[kLineSize]{};
    };

    // The cell whose turn it is at next's position (a writer's lag 0: free; a reader's lag 1: filled), with
    // next moved on past it; null when the ring is full (writer) or empty (reader).
    Cell* claim(std::atomic<std::size_t>& next, std::size_t lag, std::size_t& position);

    Cell cells_[kLines];
    std::atomic<std::size_t> writePosition_{0};
    std::atomic<std::size_t> readPosition_{0};
    std::atomic<std::uint32_t> dropped_{0};
};

} // namespace kuvaro
