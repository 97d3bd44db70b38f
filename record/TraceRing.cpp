// SPDX-License-Identifier: GPL-2.0-or-later
#include "record/TraceRing.h"

#include <algorithm>
#include <cstring>

namespace kuvaro {

// Passes text lines between threads through a fixed ring of cells. push and pop each reserve a
// cell through claim, copy the text, then store a new turn that hands the cell to the other side.
// A full ring makes push count a loss and return.
static_assert((TraceRing::kLines & (TraceRing::kLines - 1)) == 0, "positions wrap by masking");

TraceRing::Cell* TraceRing::claim(std::atomic<std::size_t>& next, std::size_t lag, std::size_t& position) {
    position = next.load(std::memory_order_relaxed);
    for (;;) {
        const std::size_t index = position % kLines;
        Cell& cell = cells_[index];
        const std::size_t sequence = cell.turn.load(std::memory_order_acquire) + index;
        // The signed difference tells a cell the other side has not released yet (negative) from a
        // position another thread already took (positive).
        const auto lead = static_cast<std::ptrdiff_t>(sequence - (position + lag));
        if (lead == 0) {
            // A failed exchange reloads position, so the loop retries with the current value.
            if (next.compare_exchange_weak(position, position + 1, std::memory_order_relaxed)) {
                return &cell;
            }
        } else if (lead < 0) {
            return nullptr;
        } else {
            position = next.load(std::memory_order_relaxed);
        }
    }
}

bool TraceRing::push(const char* line) {
    std::size_t position = 0;
    Cell* cell = claim(writePosition_, 0, position);
    if (!cell) {
        dropped_.fetch_add(1, std::memory_order_relaxed);
        return false;
    }
    const std::size_t length = std::min(std::strlen(line), kLineSize - 1);
    std::memcpy(cell->line, line, length);
    cell->line[length] = 0;
    // Release publishes the text with the turn. Position 33 is cell 1: it stores 33, read back as
    // sequence 34, position plus the reader's lag.
    cell->turn.store(position + 1 - position % kLines, std::memory_order_release);
    return true;
}

bool TraceRing::pop(char* out) {
    std::size_t position = 0;
    Cell* cell = claim(readPosition_, 1, position);
    if (!cell) {
        return false;
    }
    std::memcpy(out, cell->line, kLineSize);
    // Frees the cell for the next lap: position 33 stores 64, read as sequence 65, the writer
    // position that next reaches cell 1.
    cell->turn.store(position + kLines - position % kLines, std::memory_order_release);
    return true;
}

std::uint32_t TraceRing::takeDropped() {
    return dropped_.exchange(0, std::memory_order_relaxed);
}

} // namespace kuvaro
