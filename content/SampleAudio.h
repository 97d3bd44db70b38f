// SPDX-License-Identifier: GPL-2.0-or-later
// The audio block of a loaded sample: allocating, reading from the content file, freeing.
#pragma once

#include "content/ContentFile.h"
#include "record/LoadedSample.h"

#include <cstddef>
#include <cstdint>

namespace kuvaro {

// A block of count values (at most kMaxSampleValues; larger requests count as failed allocations),
// zero-filled unless it is about to be overwritten whole; null when it cannot be had.
std::int16_t* allocateSampleBlock(std::uint64_t count, bool zeroed = true);

// CT, on an entry no voice plays (any audio it still holds is freed). Reads the audio that entry.header
// describes (its length, flags and dataOffset) from the file, guard values included, and unscrambles it. On
// success the entry owns the block and data points at frame 0 of channel 0; otherwise (a record the reader
// refused, negative length, audio beyond the end of the file, no memory, a short read) the entry holds no
// audio and the reason is in the trace.
void readSampleAudio(ContentFile& file, LoadedSample& entry);

// On an entry no voice plays: OFF for a table entry (after its voices have stopped), CT for a prepared one.
// Frees the block; data becomes null.
void freeSampleAudio(LoadedSample& entry);

} // namespace kuvaro
