// SPDX-License-Identifier: GPL-2.0-or-later
#include "content/PreparedSamples.h"

#include "content/SampleAdaptation.h"
#include "content/SampleAudio.h"
#include "record/Trace.h"

#include <utility>

namespace kuvaro {

void PreparedSamples::plan(const SlotSelection& selection) {
    if (count_ < kLoadedSampleCount && !planned(selection)) {
        staged_[count_] = LoadedSample{};
        staged_[count_].key = selection;
        described_[count_] = false;
        ++count_;
    }
}

bool PreparedSamples::planned(const SlotSelection& selection) const {
    return indexOf(selection) < count_;
}

std::size_t PreparedSamples::indexOf(const SlotSelection& selection) const {
    std::size_t i = 0;
    while (i < count_ && !sameKey(staged_[i].key, selection)) {
        ++i;
    }
    return i;
}

void PreparedSamples::prepare(ContentFile& file, const Catalogue& catalogue, const ConversionCache& cache) {
    LoadedSample* read[kLoadedSampleCount];
    std::size_t readCount = 0;
    for (std::size_t i = 0; i < count_; ++i) {
        LoadedSample& entry = staged_[i];
        const SlotSelection& key = entry.key;
        if (const SampleRecord* record = catalogue.sample(key.category, key.subCategory, key.sample)) {
            entry.header = *record;
            described_[i] = true;
            readSampleAudio(file, entry);
            read[readCount++] = &entry;
        } else {
            traceMessage("PreparedSamples::prepare: %d/%d/%d names no sample of the content file\n",
                         key.category, key.subCategory, key.sample);
        }
    }
    adaptSamples(read, readCount, cache);
}

bool PreparedSamples::take(LoadedSample& entry) {
    const std::size_t i = indexOf(entry.key);
    if (i == count_) {
        return false;
    }
    freeSampleAudio(entry);
    if (described_[i]) {
        entry.header = staged_[i].header;
    }
    entry.block = std::exchange(staged_[i].block, nullptr);
    entry.data = std::exchange(staged_[i].data, nullptr);
    return true;
}

void PreparedSamples::clear() {
    for (std::size_t i = 0; i < count_; ++i) {
        freeSampleAudio(staged_[i]);
    }
    count_ = 0;
}

} // namespace kuvaro
