// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once

#include "content/LoadedSample.h"

namespace kuvaro {

constexpr int kLoadedSampleCount = 48;

// The 48 shared, reference-counted prepared samples, searched in index order.
class LoadedSampleTable {
public:
    // RT and CT: the first entry in use whose key equals the selection in all 24 bytes, or null.
    const LoadedSample* findLoadedSample(const SlotSelection& selection) const;
    LoadedSample* findLoadedSample(const SlotSelection& selection);

    LoadedSample entries[kLoadedSampleCount]{};
};

} // namespace kuvaro
