// SPDX-License-Identifier: GPL-2.0-or-later
// The loaded-sample table's users: acquiring, loading and releasing shared prepared samples.
#include "content/ContentFile.h"
#include "content/ContentLibrary.h"
#include "content/SampleAdaptation.h"
#include "content/SampleAudio.h"
#include "core/record/Trace.h"

#include <algorithm>
#include <vector>

namespace kuvaro {

const LoadedSampleTable& ContentLibrary::samples() const {
    return table_;
}

LoadedSample* ContentLibrary::acquireSample(const SlotSelection& selection) {
    if (!selection.isLoadable()) {
        return nullptr;
    }
    LoadedSample* acquired = nullptr;
    prepareThenChange({}, std::span(&selection, 1), [&] { acquired = acquireUnderGuard(selection); });
    return acquired;
}

LoadedSample* ContentLibrary::acquireUnderGuard(const SlotSelection& selection) {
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
        loadSampleData(*entry);
    }
    ++entry->refCount;
    return entry;
}

void ContentLibrary::releaseSample(const SlotSelection& selection) {
    if (selection.category == -1) {
        return;
    }
    AudioGuardScope scope(guard_);
    LoadedSample* entry = table_.findLoadedSample(selection);
    if (!entry) {
        return;
    }
    if (entry->refCount-- <= 1) {
        // Voices still playing it, releasing ones too, stop before their audio goes.
        stopSampleVoices(*entry);
        freeSampleAudio(*entry);
    }
}

void ContentLibrary::loadSampleData(LoadedSample& entry) {
    LoadedSample* entries[] = {&entry};
    loadSamples(entries, 1);
}

void ContentLibrary::loadSamples(LoadedSample* const* entries, std::size_t count) {
    // Under the guard: what the operation prepared is swapped in; anything else is read here.
    AudioGuardScope scope(guard_);
    std::vector<LoadedSample*> unprepared;
    for (std::size_t i = 0; i < count; ++i) {
        if (!prepared_.takeInto(*entries[i])) {
            unprepared.push_back(entries[i]);
        }
    }
    readSamples(unprepared.data(), unprepared.size());
}

void ContentLibrary::readSamples(LoadedSample* const* entries, std::size_t count) {
    if (!catalogue_.held() || count == 0) {
        return;
    }
    char path[kFolderTextSize];
    if (!contentFilePath(path)) {
        return;
    }
    ContentFile file(path);
    if (!file.isOpen()) {
        traceMessage("ContentLibrary::loadSampleData: cannot open %s\n", path);
        return;
    }
    setEditorCursor(1);
    for (std::size_t i = 0; i < count; ++i) {
        LoadedSample& entry = *entries[i];
        const SlotSelection& key = entry.key;
        if (const SampleRecord* record = catalogue_.sample(key.category, key.subCategory, key.sample)) {
            entry.header = *record;
            readSampleAudio(file, entry);
        } else {
            traceMessage("ContentLibrary::loadSampleData: %d/%d/%d names no sample of the content file\n",
                         key.category, key.subCategory, key.sample);
        }
    }
    adaptSamples(entries, count);
    setEditorCursor(0);
}

void ContentLibrary::prepareSamples(std::span<const SlotSelection> released,
                                    std::span<const SlotSelection> acquired) {
    // The table's counts as they will be once everything released has gone: whatever is acquired then
    // without an entry in use is read and converted now. Releases that come later in the operation than
    // some acquisitions only make this plan prepare a sample the operation then finds shared.
    std::int32_t counts[kLoadedSampleCount];
    for (int i = 0; i < kLoadedSampleCount; ++i) {
        counts[i] = table_.entries[i].refCount;
    }
    const auto entryOf = [&](const SlotSelection& key) -> int {
        for (int i = 0; i < kLoadedSampleCount; ++i) {
            if (counts[i] > 0 && sameKey(table_.entries[i].key, key)) {
                return i;
            }
        }
        return -1;
    };
    for (const SlotSelection& selection : released) {
        if (const int i = selection.category == -1 ? -1 : entryOf(selection); i >= 0) {
            --counts[i];
        }
    }
    std::vector<SlotSelection> keys;
    for (const SlotSelection& selection : acquired) {
        if (!selection.isLoadable() || entryOf(selection) >= 0) {
            continue;
        }
        if (std::none_of(keys.begin(), keys.end(),
                         [&](const SlotSelection& k) { return sameKey(k, selection); })) {
            keys.push_back(selection);
        }
    }
    if (keys.empty()) {
        return;
    }
    std::vector<LoadedSample*> entries = prepared_.make(keys);
    readSamples(entries.data(), entries.size());
}

} // namespace kuvaro
