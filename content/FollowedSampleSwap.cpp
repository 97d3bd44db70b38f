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
    // The entries exchanged whole: each with audio and not waiting for a conversion, and with a new key no
    // entry holds yet (two entries meeting in one key change under the guard). Every slot holding an entry
    // has the same tempo, so all of them follow.
    std::size_t picked[kLoadedSampleCount];
    SlotSelection keys[kLoadedSampleCount];
    std::size_t count = 0;
    const auto pickedIndex = [&](std::size_t index) {
        for (std::size_t k = 0; k < count; ++k) {
            if (picked[k] == index) {
                return k;
            }
        }
        return count;
    };
    const auto keyTaken = [&](const SlotSelection& key) {
        for (std::size_t k = 0; k < count; ++k) {
            if (sameAudio(keys[k], key)) {
                return true;
            }
        }
        return table_.findLoadedSample(key) != nullptr;
    };
    for (std::size_t i = 0; i < slots.size(); ++i) {
        const LoadedSample* entry = table_.findLoadedSample(previous[i]);
        if (!entry || entry->data == nullptr) {
            continue;
        }
        const auto index = static_cast<std::size_t>(entry - table_.entries);
        if (pickedIndex(index) < count || awaiting_[index] || keyTaken(followed[i])) {
            continue;
        }
        picked[count] = index;
        keys[count++] = followed[i];
    }
    if (count == 0) {
        return;
    }
    prepareSamples({}, {keys, count}, UINT64_MAX);
    std::size_t swapped[kLoadedSampleCount];
    PreparedSamples::Taken taken[kLoadedSampleCount];
    std::size_t swapCount = 0;
    for (std::size_t k = 0; k < count; ++k) {
        LoadedSample& entry = table_.entries[picked[k]];
        LoadedSample incoming{};
        incoming.header = entry.header;
        incoming.key = keys[k];
        const PreparedSamples::Taken took = prepared_.take(incoming);
        if (!took.planned || took.deferred || incoming.data == nullptr) {
            // Nothing to exchange (no file, a failed read): the guarded change below deals with the slots.
            freeSampleAudio(incoming);
            convertedAudio_.release(took.convertedBytes);
            continue;
        }
        swaps_.addSwap(entry, incoming);
        swapped[swapCount] = picked[k];
        taken[swapCount++] = took;
    }
    prepared_.clear();
    if (swapCount == 0) {
        return;
    }
    std::size_t kept = 0;
    for (std::size_t i = 0; i < slots.size(); ++i) {
        const LoadedSample* entry = table_.findLoadedSample(previous[i]);
        const auto index = entry ? static_cast<std::size_t>(entry - table_.entries) : kLoadedSampleCount;
        bool exchanged = false;
        for (std::size_t k = 0; k < swapCount; ++k) {
            exchanged = exchanged || swapped[k] == index;
        }
        if (exchanged) {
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
        swaps_.applyPosted(program_, [this](const LoadedSample& sample, std::int32_t previousLength) {
            if (hooks_.moveSampleVoices) {
                hooks_.moveSampleVoices(hooks_.owner, sample, previousLength);
            }
        });
    }
    // Acknowledged: nothing reads the audio that went out any more.
    for (int k = 0; k < swaps_.count(); ++k) {
        freeSampleAudio(swaps_.swap(k).outgoing);
        const std::size_t index = swapped[k];
        convertedAudio_.release(std::exchange(heldConverted_[index], taken[k].convertedBytes));
        overBudget_[index] = taken[k].overBudget;
    }
    swaps_.clear();
    audioRevision_.fetch_add(1, std::memory_order_release);
    settleConversions();
}

} // namespace kuvaro
