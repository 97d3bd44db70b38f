// SPDX-License-Identifier: GPL-2.0-or-later
// The conversions a restore leaves for later: done on the owner's thread, outside the guard and the library's
// lock, each sample swapped into its entry under the guard as soon as it is ready.
#include "content/ContentFile.h"
#include "content/ContentLibrary.h"
#include "content/ConversionPool.h"
#include "content/SampleAdaptation.h"
#include "content/SampleAudio.h"
#include "record/Trace.h"

#include <algorithm>
#include <cstdio>
#include <utility>

namespace kuvaro {

// Batches awaited samples, converts them in worker runs and moves each result into the sample
// table. convertAwaiting claims a Conversion for each entry that can start, copies what the runs
// need into an AwaitedJob while it holds the lock, and starts the runs without it. Each run of
// convertAwaited asks nextAwaited which conversion to take, works on a staged sample, then locks
// again to hand it over or drop it. settleConversions and stopConversions cancel through an atomic
// flag, and only the run itself gives its Conversion back.
struct ContentLibrary::AwaitedJob {
    ContentLibrary* library;
    const char* path;
    ConversionCache cache;
    Conversion* conversions[kLoadedSampleCount];
    SampleRecord records[kLoadedSampleCount];
    bool started[kLoadedSampleCount];
    std::size_t count;
    // The largest estimate in the batch: with estimates of 10 and 40 MB, every run reports 40 MB,
    // since its index does not tell which conversion it will take.
    std::uint64_t largestWorking;
};

// The shown slot's conversion first, then those of slots a note asked for, then the rest; each in slot order.
std::size_t ContentLibrary::nextAwaited(AwaitedJob& job) {
    const int shown = shownSlot_.load(std::memory_order_relaxed);
    const std::uint64_t wanted = wantedSlots_.load(std::memory_order_relaxed);
    std::size_t best = job.count;
    int bestRank = 0;
    for (std::size_t j = 0; j < job.count; ++j) {
        if (job.started[j]) {
            continue;
        }
        // Lower ranks go first. With 48 slots, shown slot index 5 ranks 5, an asked-for slot 2
        // ranks 50, any other slot 0 ranks 96, and audio that no slot selects ranks 144.
        int rank = 3 * kSlotCount;
        for (int slot = 0; slot < kSlotCount; ++slot) {
            if (sameAudio(program_.selections[slot], job.conversions[j]->key)) {
                const int group = slot == shown ? 0 : ((wanted >> slot) & 1) != 0 ? 1 : 2;
                rank = std::min(rank, group * kSlotCount + slot);
            }
        }
        if (best == job.count || rank < bestRank) {
            best = j;
            bestRank = rank;
        }
    }
    // Needs a conversion not yet started: with none left, best would still be job.count. So at
    // most job.count calls may be made for one job, each under the lock.
    job.started[best] = true;
    return best;
}

// A cancelled conversion is still found here until its run clears used, so the same audio is not
// claimed twice at once.
ContentLibrary::Conversion* ContentLibrary::conversionFor(const SlotSelection& selection) {
    for (Conversion& conversion : conversions_) {
        if (conversion.used && sameAudio(conversion.key, selection)) {
            return &conversion;
        }
    }
    return nullptr;
}

void ContentLibrary::settleConversions() {
    for (std::size_t i = 0; i < kLoadedSampleCount; ++i) {
        // The exchange clears the flag even for an entry without references, so each overrun is
        // reported at most once.
        if (!std::exchange(overBudget_[i], false) || table_.entries[i].refCount <= 0) {
            continue;
        }
        char slots[kSlotCount * 4 + 1] = {};
        std::size_t used = 0;
        for (int slot = 0; slot < kSlotCount; ++slot) {
            if (program_.selections[slot].isLoadable() &&
                sameAudio(program_.selections[slot], table_.entries[i].key)) {
                used += static_cast<std::size_t>(
                    std::snprintf(slots + used, sizeof slots - used, " %d", slot + 1));
            }
        }
        const bool several = used > 3; // one slot is " 1" to " 48"
        traceMessage("ContentLibrary: slot%s%s %s %.24s at its recording's tempo and pitch: the budget for "
                     "converted audio has no room for its conversion\n",
                     several ? "s" : "", slots, several ? "play" : "plays", table_.entries[i].header.name);
    }
    for (Conversion& conversion : conversions_) {
        if (!conversion.used) {
            continue;
        }
        bool wanted = false;
        for (std::size_t i = 0; i < kLoadedSampleCount && !wanted; ++i) {
            wanted = awaiting_[i] && sameAudio(table_.entries[i].key, conversion.key);
        }
        // A restore that asks for the same audio again keeps the conversion going.
        if (!wanted) {
            // This only raises the flag. The Conversion stays in use until its run reaches the
            // locked part at its end.
            conversion.cancelled.store(true, std::memory_order_relaxed);
        }
    }
}

void ContentLibrary::stopConversions() {
    // The lock puts the stop either before a batch is claimed, which then sees stopping_, or after
    // it, when the claim can no longer reset the cancelled flags set here.
    const auto hold = exclusive();
    stopping_.store(true);
    for (Conversion& conversion : conversions_) {
        conversion.cancelled.store(true, std::memory_order_relaxed);
    }
}

void ContentLibrary::convertAwaiting() {
    // Woken after every restore: most find nothing left.
    if (awaitingCount() == 0) {
        return;
    }
    // Each pass takes up entries that began waiting, or whose conversion was cancelled but is
    // wanted again, while the previous batch ran.
    for (;;) {
        // The runs reach job and path through pointers into this stack frame, so both must outlive
        // the last run.
        AwaitedJob job{this, nullptr, {}, {}, {}, {}, 0, 0};
        char path[kFolderTextSize];
        {
            const auto hold = exclusive();
            if (stopping_.load() || awaitingCount() == 0 || !contentFilePath(path)) {
                return;
            }
            job.path = path;
            job.cache = sampleCache_.forContent(path, catalogue_);
            for (std::size_t i = 0; i < kLoadedSampleCount; ++i) {
                LoadedSample& entry = table_.entries[i];
                if (!awaiting_[i] || entry.refCount <= 0 || conversionFor(entry.key)) {
                    continue;
                }
                const SlotSelection& key = entry.key;
                const SampleRecord* record = catalogue_.sample(key.category, key.subCategory, key.sample);
                Conversion* conversion = nullptr;
                for (Conversion& free : conversions_) {
                    if (!free.used) {
                        conversion = &free;
                        break;
                    }
                }
                if (!record || !conversion) {
                    setAwaiting(i, false); // nothing to read: the entry stays silent
                    continue;
                }
                conversion->used = true;
                conversion->key = key;
                conversion->cancelled.store(false, std::memory_order_relaxed);
                job.conversions[job.count] = conversion;
                // A copy, because the runs read it after the lock is released.
                job.records[job.count] = *record;
                job.started[job.count] = false;
                job.largestWorking =
                    std::max(job.largestWorking, estimateConversion(*record, key).workingBytes);
                ++job.count;
            }
        }
        // Entries may still be waiting on conversions already in use; without this return the loop
        // would spin on them.
        if (job.count == 0) {
            return;
        }
        ConversionJobs jobs;
        jobs.context = &job;
        jobs.count = job.count;
        // Any run may start any of the conversions.
        jobs.workingBytes = [](void* context, std::size_t) {
            return static_cast<AwaitedJob*>(context)->largestWorking;
        };
        jobs.run = &ContentLibrary::convertAwaited;
        runConversions(jobs, convertedAudio_.limit());
    }
}

void ContentLibrary::convertAwaited(void* context, std::size_t) {
    auto& job = *static_cast<AwaitedJob*>(context);
    ContentLibrary& self = *job.library;
    std::size_t j;
    {
        // The choice is made when a run starts, not when the batch is built, so a change of shown
        // slot still affects what comes next.
        const auto hold = self.exclusive();
        j = self.nextAwaited(job);
    }
    Conversion& conversion = *job.conversions[j];
    LoadedSample staged{};
    staged.key = conversion.key;
    staged.header = job.records[j];
    std::uint64_t converted = 0;
    bool overBudget = false;
    // A conversion cancelled before it starts skips the reading but still goes on to the locked
    // part, which frees its Conversion.
    if (!conversion.cancelled.load(std::memory_order_relaxed)) {
        ContentFile file(job.path);
        if (file.isOpen()) {
            readSampleAudio(file, staged);
        } else {
            traceMessage("ContentLibrary::convertAwaiting: cannot open %s\n", job.path);
        }
        converted =
            adaptSample(staged, job.cache, {&self.convertedAudio_, &conversion.cancelled, &overBudget});
    }
    const auto hold = self.exclusive();
    // Nothing can claim the Conversion before the lock is released, so its cancelled flag can
    // still be read below.
    conversion.used = false;
    LoadedSample* entry = nullptr;
    // The entry is looked up afresh, since the table may have changed while the lock was not held.
    for (std::size_t i = 0; i < kLoadedSampleCount && !entry; ++i) {
        LoadedSample& candidate = self.table_.entries[i];
        if (self.awaiting_[i] && candidate.refCount > 0 && sameAudio(candidate.key, staged.key)) {
            entry = &candidate;
        }
    }
    // The entry, if there is one, keeps awaiting, so a later pass can convert it again.
    if (!entry || conversion.cancelled.load(std::memory_order_relaxed)) {
        freeSampleAudio(staged);
        self.convertedAudio_.release(converted);
        return;
    }
    const auto i = static_cast<std::size_t>(entry - self.table_.entries);
    {
        // The entry has no audio and so no voice: nothing plays it until it comes in.
        AudioGuardScope scope(self.guard_);
        entry->header = staged.header;
        // The exchanges leave staged without pointers, so the entry is the only owner of the
        // audio.
        entry->block = std::exchange(staged.block, nullptr);
        entry->data = std::exchange(staged.data, nullptr);
        self.heldConverted_[i] = converted;
        self.overBudget_[i] = overBudget;
        self.setAwaiting(i, false);
    }
    // Comes after the entry stops awaiting, and reports the budget flag just stored.
    self.settleConversions();
    // Raised last: a thread that reads the new revision with acquire ordering also sees the
    // finished entry.
    self.audioRevision_.fetch_add(1, std::memory_order_release);
}

} // namespace kuvaro
