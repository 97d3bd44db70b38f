// SPDX-License-Identifier: GPL-2.0-or-later
// The loaded-sample table's users: acquiring, preparing and releasing shared prepared samples.
#include "content/ContentFile.h"
#include "content/ContentLibrary.h"
#include "content/SampleAudio.h"
#include "record/Trace.h"

#include <utility>

namespace kuvaro {

const LoadedSampleTable& ContentLibrary::samples() const {
    return table_;
}

LoadedSample* ContentLibrary::acquireSample(const SlotSelection& selection) {
    if (!selection.isLoadable()) {
        return nullptr;
    }
    const auto hold = exclusive();
    LoadedSample* entry = nullptr;
    prepareThenChange({}, {&selection, 1}, [&] { entry = acquirePrepared(selection); });
    return entry;
}

LoadedSample* ContentLibrary::acquirePrepared(const SlotSelection& selection) {
    if (!selection.isLoadable()) {
        return nullptr;
    }
    // Block processing reads keys and counts at note-on: they change only while nothing renders.
    AudioGuardScope scope(guard_);
    LoadedSample* entry = table_.findLoadedSample(selection);
    if (!entry) {
        entry = table_.claimLoadedSample(selection);
    }
    if (!entry) {
        traceMessage("ContentLibrary::acquireSample: every loaded sample is in use\n");
        return nullptr;
    }
    if (entry->refCount == 0) {
        entry->key = selection;
        const auto index = static_cast<std::size_t>(entry - table_.entries);
        const PreparedSamples::Taken taken = prepared_.take(*entry);
        heldConverted_[index] = taken.convertedBytes;
        overBudget_[index] = taken.overBudget;
        setAwaiting(index, taken.deferred);
    }
    ++entry->refCount;
    return entry;
}

void ContentLibrary::releaseSample(const SlotSelection& selection) {
    if (selection.category == -1) {
        return;
    }
    const auto hold = exclusive();
    AudioGuardScope scope(guard_);
    LoadedSample* entry = table_.findLoadedSample(selection);
    if (!entry) {
        return;
    }
    if (entry->refCount-- <= 1) {
        // Voices still playing it, releasing ones too, stop before their audio goes.
        stopSampleVoices(*entry);
        freeEntryAudio(static_cast<std::size_t>(entry - table_.entries));
    }
}

void ContentLibrary::freeEntryAudio(std::size_t i) {
    freeSampleAudio(table_.entries[i]);
    convertedAudio_.release(std::exchange(heldConverted_[i], 0));
    setAwaiting(i, false);
}

void ContentLibrary::setAwaiting(std::size_t i, bool awaiting) {
    if (awaiting_[i] != awaiting) {
        awaiting_[i] = awaiting;
        awaitingCount_.fetch_add(awaiting ? 1 : -1, std::memory_order_release);
    }
}

// A sample is loaded when an acquisition finds no entry holding its selection: none holds it now, or the
// releases before take its holders to 0 (the last release frees the audio, and the acquisition reads it
// again).
void ContentLibrary::prepareSamples(std::span<const SlotSelection> released,
                                    std::span<const SlotSelection> acquired, std::uint64_t work) {
    prepared_.clear();
    if (!catalogue_.held()) {
        return;
    }
    for (const SlotSelection& selection : acquired) {
        if (!selection.isLoadable() || prepared_.planned(selection)) {
            continue;
        }
        const LoadedSample* entry = table_.findLoadedSample(selection);
        std::int32_t holders = entry ? entry->refCount : 0;
        for (const SlotSelection& gone : released) {
            holders -= sameAudio(gone, selection) ? 1 : 0;
        }
        if (holders <= 0) {
            prepared_.plan(selection);
        }
    }
    if (prepared_.count() == 0) {
        return;
    }
    char path[kFolderTextSize];
    if (!contentFilePath(path)) {
        return;
    }
    ContentFile file(path);
    if (!file.isOpen()) {
        traceMessage("ContentLibrary::prepareSamples: cannot open %s\n", path);
        return;
    }
    setEditorCursor(1);
    prepared_.prepare(file, catalogue_, sampleCache_.forContent(path, catalogue_), {&convertedAudio_, work});
    setEditorCursor(0);
}

} // namespace kuvaro
