// SPDX-License-Identifier: GPL-2.0-or-later
// The loaded-sample table's users: acquiring, loading and releasing shared prepared samples.
#include "content/ContentFile.h"
#include "content/ContentLibrary.h"
#include "content/SampleAdaptation.h"
#include "content/SampleAudio.h"
#include "core/record/Trace.h"

namespace kuvaro {

const LoadedSampleTable& ContentLibrary::samples() const {
    return table_;
}

LoadedSample* ContentLibrary::acquireSample(const SlotSelection& selection) {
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
    AudioGuardScope scope(guard_);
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
    adaptSamples(entries, count, sampleCache_.forContent(path, catalogue_));
    setEditorCursor(0);
}

} // namespace kuvaro
