// SPDX-License-Identifier: GPL-2.0-or-later
// A prepared sample shared by every slot whose selection equals its key. A record: CT writes it under the
// guard (record/LoadedSampleTable.h), RT reads it.
#pragma once

#include "record/ZbkRecords.h"
#include "record/Program.h"

#include <cstdint>

namespace kuvaro {

struct LoadedSample {
    // Copied from the catalogue on load; length and lengthFloat then describe the audio in memory (after
    // conversion). dataOffset is not used once loaded.
    SampleRecord header;
    // Frame 0 of channel 0, one value past the start of the owned block; null when the entry holds no audio.
    // Per channel: one front guard value, length frames, two back guard values; channel 1 follows channel 0.
    const std::int16_t* data;
    SlotSelection key;
    std::int32_t refCount; // 0 means free
    std::int16_t* block;   // the owned audio block, freed on the last release
};

} // namespace kuvaro
