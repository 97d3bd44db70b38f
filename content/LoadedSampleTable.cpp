// SPDX-License-Identifier: GPL-2.0-or-later
#include "content/LoadedSampleTable.h"

namespace kuvaro {

// Skips entries whose refCount is 0 before comparing keys, because claimLoadedSample sets a key
// while the count is still 0; the non-const overload reuses this scan.
const LoadedSample* LoadedSampleTable::findLoadedSample(const SlotSelection& selection) const {
    for (const LoadedSample& entry : entries) {
        if (entry.refCount > 0 && sameKey(entry.key, selection)) {
            return &entry;
        }
    }
    return nullptr;
}

LoadedSample* LoadedSampleTable::findLoadedSample(const SlotSelection& selection) {
    return const_cast<LoadedSample*>(static_cast<const LoadedSampleTable*>(this)->findLoadedSample(selection));
}

} // namespace kuvaro
