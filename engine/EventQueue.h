// SPDX-License-Identifier: GPL-2.0-or-later
// The ring of MIDI events between intake and the control ticks. Audio thread only (RT); the editor's keys
// reach it through KeyboardNoteQueue.
#pragma once

#include <cstddef>
#include <cstdint>

namespace kuvaro {

enum QueuedEventKind : std::int32_t {
    kEventController = 1, // controllers and pitch bend
    kEventNoteOn = 2,
    kEventNoteOff = 4,
    kEventProgramChange = 8,
};

constexpr std::int32_t kPitchBendController = 133;

struct QueuedEvent {
    std::int32_t time; // frame offset within the block it arrived in; 0 from the editor
    std::int32_t kind; // QueuedEventKind bits
    std::int32_t channel;
    std::int32_t note;       // -1 when not a note
    std::int32_t controller; // 0..127, 133 pitch bend, -1 otherwise
    std::int32_t rawValue;
    float value; // rawValue / 127, pitch bend rawValue / 16383
};

static_assert(sizeof(QueuedEvent) == 28);
static_assert(offsetof(QueuedEvent, kind) == 4);
static_assert(offsetof(QueuedEvent, rawValue) == 20);
static_assert(offsetof(QueuedEvent, value) == 24);

class EventQueue {
public:
    static constexpr std::int32_t kCapacity = 1024;

    EventQueue() { resetQueue(); }

    // Fills time and channel of the next entry, marks it a controller event with no note and no controller,
    // and returns it for the caller to complete before commitEvent. When the ring is full the entry is the
    // oldest pending one, which the new event replaces and is delivered first.
    QueuedEvent& pushEvent(std::int32_t time, std::int32_t channel);
    void commitEvent();
    const QueuedEvent* frontEvent() const { return count_ > 0 ? &entries_[readIndex_] : nullptr; }
    void popEvent();
    void resetQueue();

    // Pending events with a time above latest get latest. A host's frame offset lies within its block;
    // one beyond every later block's ticks would otherwise hold back every event behind it for good.
    void limitPendingTimes(std::int32_t latest);

    std::int32_t count() const { return count_; }

private:
    std::int32_t writeIndex_;
    std::int32_t readIndex_;
    std::int32_t count_;
    QueuedEvent entries_[kCapacity];
};

} // namespace kuvaro
