// SPDX-License-Identifier: GPL-2.0-or-later
#include "engine/EventQueue.h"

namespace kuvaro {

QueuedEvent& EventQueue::pushEvent(std::int32_t time, std::int32_t channel) {
    // While the ring has room the entry goes right after the pending ones. Only a full ring overwrites, at
    // the write index: after an overflow the write index no longer follows the pending events, and writing
    // there once the ring has drained would hide new events behind stale ones.
    const std::int32_t index = count_ < kCapacity ? (readIndex_ + count_) % kCapacity : writeIndex_;
    writeIndex_ = (index + 1) % kCapacity;
    QueuedEvent& event = entries_[index];
    event = QueuedEvent{time, kEventController, channel, -1, -1, 0, 0.0f};
    return event;
}

void EventQueue::commitEvent() {
    if (count_ < kCapacity) {
        ++count_;
    }
}

void EventQueue::popEvent() {
    if (count_ == 0) {
        return;
    }
    readIndex_ = (readIndex_ + 1) % kCapacity;
    --count_;
}

void EventQueue::limitPendingTimes(std::int32_t latest) {
    for (std::int32_t i = 0; i < count_; ++i) {
        QueuedEvent& event = entries_[(readIndex_ + i) % kCapacity];
        if (event.time > latest) {
            event.time = latest;
        }
    }
}

void EventQueue::resetQueue() {
    writeIndex_ = 0;
    readIndex_ = 0;
    count_ = 0;
    for (QueuedEvent& event : entries_) {
        event = QueuedEvent{0, 0, 0, -1, -1, 0, 0.0f};
    }
}

} // namespace kuvaro
