// SPDX-License-Identifier: GPL-2.0-or-later
// The exchange of loaded samples that lets the audio thread swap new audio in between two blocks instead of
// skipping one under the guard. The control side fills the mailbox with entries' prepared replacements and
// the slot selections that name them, and posts it; the audio thread applies it at the top of its next block
// and acknowledges; only then does the control side free the audio that went out. Fixed size, atomics only:
// the audio thread neither allocates, locks nor waits here.
#pragma once

#include "record/LoadedSample.h"
#include "record/LoadedSampleTable.h"
#include "record/Program.h"

#include <atomic>
#include <cstdint>

namespace kuvaro {

class SampleSwaps {
public:
    // One entry's exchange: its new header, key and audio (the entry keeps its holders), and, once applied,
    // what went out. Or, with `joined`, the entry's holders and voices go over to that entry, which holds
    // their new audio already, and the entry is left without holders, its audio for the control side to free.
    struct Swap {
        LoadedSample* entry;
        LoadedSample incoming;
        LoadedSample outgoing;
        LoadedSample* joined;
    };

    // CT, by one thread at a time (the content library's lock), while nothing is posted: the exchange being
    // filled, an entry (at most one table's worth) and a slot at a time. Emptied by clear().
    void addSwap(LoadedSample& entry, const LoadedSample& incoming) {
        if (count_ < kLoadedSampleCount) {
            swaps_[count_++] = Swap{&entry, incoming, LoadedSample{}, nullptr};
        }
    }
    // After the swaps of the entries it may join.
    void addJoin(LoadedSample& entry, LoadedSample& joined) {
        if (count_ < kLoadedSampleCount) {
            swaps_[count_++] = Swap{&entry, LoadedSample{}, LoadedSample{}, &joined};
        }
    }
    void setSelection(int slot, const SlotSelection& selection) {
        selections_[slot] = selection;
        changed_[slot] = true;
    }
    int count() const { return count_; }
    Swap& swap(int i) { return swaps_[i]; }
    // CT: hands the exchange over; from here until applied() the control side leaves entries, selections and
    // the mailbox alone.
    void post() { state_.store(kPosted, std::memory_order_release); }
    // CT: the exchange was applied (the outgoing audio is no longer read by anyone).
    bool applied() const { return state_.load(std::memory_order_acquire) == kApplied; }
    // CT, after applied() or before post(): an empty mailbox again.
    void clear() {
        count_ = 0;
        for (bool& changed : changed_) {
            changed = false;
        }
        state_.store(kEmpty, std::memory_order_relaxed);
    }

    // RT at the top of a block (inside the guard's block bracket), or OFF under the guard: applies a posted
    // exchange once, calling moved(from, to, previousLength) for each entry so that voices playing `from`
    // (previousLength frames long) follow the new audio in `to` (the same entry, or the one it joined).
    // False when nothing was posted (or it was applied already).
    template <typename Moved> bool applyPosted(Program& program, Moved&& moved) {
        std::int32_t expected = kPosted;
        if (!state_.compare_exchange_strong(expected, kApplying, std::memory_order_acquire)) {
            return false;
        }
        for (int i = 0; i < count_; ++i) {
            Swap& swap = swaps_[i];
            if (swap.joined != nullptr) {
                swap.joined->refCount += swap.entry->refCount;
                swap.entry->refCount = 0;
                moved(*swap.entry, *swap.joined, swap.entry->header.length);
                continue;
            }
            swap.outgoing = *swap.entry;
            const std::int32_t holders = swap.entry->refCount;
            *swap.entry = swap.incoming;
            swap.entry->refCount = holders;
            moved(*swap.entry, *swap.entry, swap.outgoing.header.length);
        }
        for (int slot = 0; slot < kSlotCount; ++slot) {
            if (changed_[slot]) {
                program.selections[slot] = selections_[slot];
            }
        }
        state_.store(kApplied, std::memory_order_release);
        return true;
    }

private:
    static constexpr std::int32_t kEmpty = 0;
    static constexpr std::int32_t kPosted = 1;
    static constexpr std::int32_t kApplying = 2;
    static constexpr std::int32_t kApplied = 3;

    Swap swaps_[kLoadedSampleCount]{};
    SlotSelection selections_[kSlotCount]{};
    bool changed_[kSlotCount]{};
    int count_ = 0;
    std::atomic<std::int32_t> state_{kEmpty};
};

} // namespace kuvaro
