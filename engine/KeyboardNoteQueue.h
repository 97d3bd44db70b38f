// SPDX-License-Identifier: GPL-2.0-or-later
// Notes from the editor's keys on their way to the audio thread: a lock-free single-producer,
// single-consumer ring. The user-interface thread pushes (CT), block processing drains it into the event
// queue at the start of every block (RT). Neither side waits.
#pragma once

#include <atomic>
#include <cstdint>

namespace kuvaro {

struct KeyboardNote {
    std::int32_t note;
    float velocity;
};

class KeyboardNoteQueue {
public:
    static constexpr std::uint32_t kCapacity = 256; // a power of two

    // CT, one producer thread. False when the ring is full (no block has run for a while): the note is
    // dropped rather than waiting for the audio thread.
    bool push(const KeyboardNote& note);

    // RT, one consumer thread. False when empty.
    bool pop(KeyboardNote& note);

    // OFF: drops pending notes.
    void clear();

private:
    KeyboardNote entries_[kCapacity]{};
    // Free-running counters; the entry an index names is index % kCapacity. The producer publishes an entry
    // by releasing head_, the consumer frees it by releasing tail_.
    alignas(64) std::atomic<std::uint32_t> head_{0};
    alignas(64) std::atomic<std::uint32_t> tail_{0};
};

} // namespace kuvaro
