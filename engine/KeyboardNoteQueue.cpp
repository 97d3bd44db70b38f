// SPDX-License-Identifier: GPL-2.0-or-later
#include "engine/KeyboardNoteQueue.h"

namespace kuvaro {

// Hands notes from one thread to another without locks: push fills an entry before moving head_,
// pop copies it out before moving tail_.
bool KeyboardNoteQueue::push(const KeyboardNote& note) {
    const std::uint32_t head = head_.load(std::memory_order_relaxed);
    // The unsigned difference survives wraparound: head 2 and tail 4294967295 give 3 pending
    // notes.
    if (head - tail_.load(std::memory_order_acquire) >= kCapacity) {
        return false;
    }
    entries_[head % kCapacity] = note;
    head_.store(head + 1, std::memory_order_release);
    return true;
}

bool KeyboardNoteQueue::pop(KeyboardNote& note) {
    const std::uint32_t tail = tail_.load(std::memory_order_relaxed);
    if (tail == head_.load(std::memory_order_acquire)) {
        return false;
    }
    note = entries_[tail % kCapacity];
    tail_.store(tail + 1, std::memory_order_release);
    return true;
}

void KeyboardNoteQueue::clear() {
    // Moves the consumer's own counter, so it must not run alongside pop.
    tail_.store(head_.load(std::memory_order_acquire), std::memory_order_release);
}

} // namespace kuvaro
