// SPDX-License-Identifier: GPL-2.0-or-later
// Following the host's tempo without a skipped block: the new audio is exchanged by the audio thread.
#include "content/ContentLibrary.h"
#include "content/SampleAudio.h"

#include <chrono>
#include <thread>
#include <utility>

namespace kuvaro {

namespace {
// How long a posted exchange waits for a block before it is made under the guard: far longer than any
// block a host renders in real time, so that it only runs out when the host has stopped processing.
constexpr auto kSwapWait = std::chrono::milliseconds(100);
} // namespace

void ContentLibrary::swapFollowed(std::vector<int>& slots, std::vector<SlotSelection>& previous,
                                  std::vector<SlotSelection>& followed, bool betweenBlocks) {
    // Every slot holding an entry has the same tempo, so all of them follow, and each entry either gets the
    // new audio converted for it (picked) or, where another entry holds that audio already or gets it now,
    // joins that entry. An entry waiting for its conversion, or one whose new audio does not come, is left
    // to the guarded change.
    std::size_t picked[kLoadedSampleCount];
    SlotSelection keys[kLoadedSampleCount];
    std::size_t pickedCount = 0;
    std::size_t joinFrom[kLoadedSampleCount];
    std::size_t joinTo[kLoadedSampleCount];
    bool joinsPicked[kLoadedSampleCount];
    std::size_t joinCount = 0;
    const auto handled = [&](std::size_t index) {
        for (std::size_t k = 0; k < pickedCount; ++k) {
            if (picked[k] == index) {
                return true;
            }
        }
        for (std::size_t k = 0; k < joinCount; ++k) {
            if (joinFrom[k] == index) {
                return true;
            }
        }
        return false;
    };
    const auto indexOf = [&](const LoadedSample* entry) {
        return static_cast<std::size_t>(entry - table_.entries);
    };
    for (std::size_t i = 0; i < slots.size(); ++i) {
        const LoadedSample* entry = table_.findLoadedSample(previous[i]);
        if (!entry || handled(indexOf(entry)) || awaiting_[indexOf(entry)]) {
            continue;
        }
        const std::size_t index = indexOf(entry);
        std::size_t target = kLoadedSampleCount;
        for (std::size_t k = 0; k < pickedCount && target == kLoadedSampleCount; ++k) {
            target = sameAudio(keys[k], followed[i]) ? picked[k] : target;
        }
        const bool toPicked = target != kLoadedSampleCount;
        // An entry holding the new audio already has the tempo followed: its own slots stay as they are.
        if (const LoadedSample* holder = table_.findLoadedSample(followed[i])) {
            if (holder->data == nullptr || awaiting_[indexOf(holder)]) {
                continue;
            }
            target = indexOf(holder);
        }
        if (target != kLoadedSampleCount) {
            joinFrom[joinCount] = index;
            joinTo[joinCount] = target;
            joinsPicked[joinCount++] = toPicked;
        } else if (entry->data != nullptr) {
            picked[pickedCount] = index;
            keys[pickedCount++] = followed[i];
        }
    }
    if (pickedCount + joinCount == 0) {
        return;
    }
    if (pickedCount > 0) {
        prepareSamples({}, {keys, pickedCount}, UINT64_MAX);
    }
    // Per swap of the mailbox, in its order: the entry, and what its new audio took of the budget.
    std::size_t swapped[kLoadedSampleCount];
    PreparedSamples::Taken taken[kLoadedSampleCount];
    std::size_t swapCount = 0;
    const auto swappedIndex = [&](std::size_t index) {
        for (std::size_t k = 0; k < swapCount; ++k) {
            if (swapped[k] == index) {
                return true;
            }
        }
        return false;
    };
    for (std::size_t k = 0; k < pickedCount; ++k) {
        LoadedSample& entry = table_.entries[picked[k]];
        LoadedSample incoming{};
        incoming.header = entry.header;
        incoming.key = keys[k];
        const PreparedSamples::Taken took = prepared_.take(incoming);
        if (!took.planned || took.deferred || incoming.data == nullptr) {
            // Nothing to exchange (no file, a failed read): the guarded change deals with the slots.
            freeSampleAudio(incoming);
            convertedAudio_.release(took.convertedBytes);
            continue;
        }
        swaps_.addSwap(entry, incoming);
        swapped[swapCount] = picked[k];
        taken[swapCount++] = took;
    }
    prepared_.clear();
    const std::size_t replaced = swapCount;
    for (std::size_t k = 0; k < joinCount; ++k) {
        // An entry joins one that holds its new audio, or one that gets it in this exchange.
        if (joinsPicked[k] && !swappedIndex(joinTo[k])) {
            continue;
        }
        swaps_.addJoin(table_.entries[joinFrom[k]], table_.entries[joinTo[k]]);
        swapped[swapCount] = joinFrom[k];
        taken[swapCount++] = {};
    }
    if (swapCount == 0) {
        return;
    }
    std::size_t kept = 0;
    for (std::size_t i = 0; i < slots.size(); ++i) {
        const LoadedSample* entry = table_.findLoadedSample(previous[i]);
        if (entry && swappedIndex(indexOf(entry))) {
            swaps_.setSelection(slots[i], followed[i]);
        } else {
            slots[kept] = slots[i];
            previous[kept] = previous[i];
            followed[kept++] = followed[i];
        }
    }
    slots.resize(kept);
    previous.resize(kept);
    followed.resize(kept);

    swaps_.post();
    const auto deadline = std::chrono::steady_clock::now() + kSwapWait;
    while (!betweenBlocks && !swaps_.applied() && std::chrono::steady_clock::now() < deadline) {
        std::this_thread::sleep_for(std::chrono::microseconds(200));
    }
    if (!swaps_.applied()) {
        // No block came (or this is the audio thread between two): once the guard is held no block renders,
        // so the exchange is either made already or made here.
        AudioGuardScope scope(guard_);
        swaps_.applyPosted(
            program_, [this](const LoadedSample& from, const LoadedSample& to, std::int32_t previousLength) {
                if (hooks_.moveSampleVoices) {
                    hooks_.moveSampleVoices(hooks_.owner, from, to, previousLength);
                }
            });
    }
    // Acknowledged: nothing reads the audio that went out any more.
    for (std::size_t k = 0; k < swapCount; ++k) {
        const std::size_t index = swapped[k];
        if (k >= replaced) {
            freeEntryAudio(index); // the entry joined another and has no holders left
            continue;
        }
        freeSampleAudio(swaps_.swap(static_cast<int>(k)).outgoing);
        convertedAudio_.release(std::exchange(heldConverted_[index], taken[k].convertedBytes));
        overBudget_[index] = taken[k].overBudget;
    }
    swaps_.clear();
    audioRevision_.fetch_add(1, std::memory_order_release);
    settleConversions();
}

} // namespace kuvaro
