// SPDX-License-Identifier: GPL-2.0-or-later
#include "content/PreparedSamples.h"

#include "content/SampleAudio.h"

namespace kuvaro {

// Holds audio blocks between preparation and use: make hands out pointers into entries_, the
// caller fills them, and takeInto moves each block to an entry with the same key. taken_ runs
// parallel to entries_ and marks what has gone; clear frees the blocks still here.
std::vector<LoadedSample*> PreparedSamples::make(const std::vector<SlotSelection>& keys) {
    clear();
    entries_.resize(keys.size());
    taken_.assign(keys.size(), false);
    std::vector<LoadedSample*> made;
    for (std::size_t i = 0; i < keys.size(); ++i) {
        entries_[i] = LoadedSample{};
        entries_[i].key = keys[i];
        made.push_back(&entries_[i]);
    }
    return made;
}

bool PreparedSamples::takeInto(LoadedSample& entry) {
    for (std::size_t i = 0; i < entries_.size(); ++i) {
        LoadedSample& prepared = entries_[i];
        // A sample whose reading failed was prepared too: the entry gets no audio without a second try.
        if (!taken_[i] && sameKey(prepared.key, entry.key)) {
            taken_[i] = true;
            freeSampleAudio(entry);
            entry.header = prepared.header;
            entry.block = prepared.block;
            entry.data = prepared.data;
            // Ownership has passed to the entry; without these nulls clear would delete the same
            // block a second time.
            prepared.block = nullptr;
            prepared.data = nullptr;
            return true;
        }
    }
    return false;
}

void PreparedSamples::clear() {
    for (LoadedSample& prepared : entries_) {
        freeSampleAudio(prepared);
    }
    entries_.clear();
    taken_.clear();
}

} // namespace kuvaro
