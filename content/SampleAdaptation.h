// SPDX-License-Identifier: GPL-2.0-or-later
// Offline conversion of a loaded sample to the tempo and pitch its key asks for.
#pragma once

#include "content/ConversionCache.h"
#include "record/LoadedSample.h"

#include <cstddef>
#include <cstdint>

namespace kuvaro {

// Copies count frames of one channel, from frame position on, into out as floats (v / 32768); frames at or
// beyond length come out as 0.
void fetchBlock(std::int64_t position, float* out, const std::int16_t* channelData, std::int64_t length,
                int count);

// The new length: length x time ratio, rounded to the nearest integer, halves to even.
std::int64_t adaptedLength(std::int32_t length, double timeRatio);

// CT, on an entry no voice plays (a prepared one). Converts the entry's audio (as read from the file) to the
// key's tempo and pitch through the time-stretch engine, fed as a loop (stretch/LoopFeed.h) so that the
// converted audio wraps seamlessly; with the key's tempo equal to the recording's and no transposition, or when
// the conversion cannot run, the audio stays as it is. So it does, with a trace line, for a time ratio outside
// 0.25..4 or a shift of more than 12.5 semitones either way: more than the instrument's settings can ask. Owns
// one engine state for the run, so conversions of different entries may run on different threads. The cache is
// asked first and given what was converted.
void adaptSample(LoadedSample& entry, const ConversionCache& cache = {});

// CT, as adaptSample. adaptSample for each entry, several at a time on worker threads (one engine state per
// conversion), with the same result as one after the other.
void adaptSamples(LoadedSample* const* entries, std::size_t count, const ConversionCache& cache = {});

} // namespace kuvaro
