// SPDX-License-Identifier: GPL-2.0-or-later
#include "core/record/TraceRing.h"

#include <algorithm>
#include <cstring>

namespace kuvaro {

// Passes text lines between threads through a fixed ring without locks. push and pop each claim a
// position by compare-exchange, copy the line, then store the cell's turn, which hands the cell to
// the other side. A line that finds no free cell is dropped and counted until takeDropped collects
// the count.
static_assert((TraceRing::kLines & (TraceRing::kLines - 1)) == 0, "positions wrap by masking");

bool TraceRing::push(const char* line) {
    std::size_t position = writePosition_.load(std::memory_order_relaxed);
    Cell* cell = nullptr;
    for (;;) {
        const std::size_t index = position % kLines;
        cell = &cells_[index];
        // turn is stored less the cell's index, so zero in each cell is an empty ring. In the
        // first lap push needs turn 0 and leaves 1, and pop then leaves kLines.
        const std::size_t sequence = cell->turn.load(std::memory_order_acquire) + index;
        const auto lead = static_cast<std::ptrdiff_t>(sequence - position);
        if (lead == 0) {
            if (writePosition_.compare_exchange_weak(position, position + 1, std::memory_order_relaxed)) {
                break;
            }
        } else if (lead < 0) {
            dropped_.fetch_add(1, std::memory_order_relaxed);
            return false;
        } else {
            position = writePosition_.load(std::memory_order_relaxed);
        }
    }
    const std::size_t length = std::min(std::strlen(line), kLineSize - 1);
    std::memcpy(cell->line, line, length);
    cell->line[length] = 0;
    cell->turn.store(position + 1 - position % kLines, std::memory_order_release);
    return true;
}

bool TraceRing::pop(char* out) {
    std::size_t position = readPosition_.load(std::memory_order_relaxed);
    Cell* cell = nullptr;
    for (;;) {
        const std::size_t index = position % kLines;
        cell = &cells_[index];
        const std::size_t sequence = cell->turn.load(std::memory_order_acquire) + index;
        const auto lead = static_cast<std::ptrdiff_t>(sequence - (position + 1));
        if (lead == 0) {
            if (readPosition_.compare_exchange_weak(position, position + 1, std::memory_order_relaxed)) {
                break;
            }
        } else if (lead < 0) {
            // Empty, or the next line is claimed but not yet published; finished lines behind it
            // wait too.
            return false;
        } else {
            position = readPosition_.load(std::memory_order_relaxed);
        }
    }
    // Copies the whole cell, so out needs room for kLineSize bytes however short the line.
    std::memcpy(out, cell->line, kLineSize);
    cell->turn.store(position + kLines - position % kLines, std::memory_order_release);
    return true;
}

std::uint32_t TraceRing::takeDropped() {
    return dropped_.exchange(0, std::memory_order_relaxed);
}

} // namespace kuvaro
