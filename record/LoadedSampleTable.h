// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once

#include "record/LoadedSample.h"

#include <utility>

namespace kuvaro {

constexpr int kLoadedSampleCount = 48;

// The 48 shared, reference-counted prepared samples, searched in index order.
// Header-only lookups: the engine finds samples at note-on without linking the content library.
class LoadedSampleTable {
public:
    // RT and CT: the first entry in use whose key gives the selection's audio (sameAudio), or null.
    const LoadedSample* findLoadedSample(const SlotSelection& selection) const {
        for (const LoadedSample& entry : entries) {
            if (entry.refCount > 0 && sameAudio(entry.key, selection)) {
                return &entry;
            }
        }
        return nullptr;
    }
    LoadedSample* findLoadedSample(const SlotSelection& selection) {
        return const_cast<LoadedSample*>(std::as_const(*this).findLoadedSample(selection));
    }

    // CT, under the guard: the first free entry, its key set to the selection and its refCount left at 0;
    // null when every entry is in use.
    LoadedSample* claimLoadedSample(const SlotSelection& selection) {
        for (LoadedSample& entry : entries) {
            if (entry.refCount == 0) {
                entry.key = selection;
                return &entry;
            }
        }
        return nullptr;
    }

    LoadedSample entries[kLoadedSampleCount]{};
};

} // namespace kuvaro
