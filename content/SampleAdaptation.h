// SPDX-License-Identifier: GPL-2.0-or-later
// Offline conversion of a loaded sample to the tempo and pitch its key asks for.
#pragma once

#include "content/ConversionCache.h"
#include "content/ConvertedAudioBudget.h"
#include "record/LoadedSample.h"

#include <atomic>
#include <cstddef>
#include <cstdint>

namespace kuvaro {

// Copies count frames of one channel, from frame position on, into out as floats (v / 32768); frames at or
// beyond length come out as 0.
void fetchBlock(std::int64_t position, float* out, const std::int16_t* channelData, std::int64_t length,
                int count);

// The new length: length x time ratio, rounded to the nearest integer, halves to even.
std::int64_t adaptedLength(std::int32_t length, double timeRatio);

// What converting a recording for a key asks for; converts is false when the audio stays as it is (the
// key's tempo is the recording's and there is no shift, or the conversion would not be run: see adaptSample).
struct ConversionEstimate {
    bool converts = false;
    std::int64_t newLength = 0;
    std::uint64_t convertedBytes = 0; // the converted block
    std::uint64_t workingBytes = 0;   // the block and what the engine holds while it runs
    std::uint64_t work = 0;           // the engine's work, in frames fed and produced over every channel
};
// Any thread.
ConversionEstimate estimateConversion(const SampleRecord& header, const SlotSelection& key);

// What a conversion answers to beside its key: the budget its converted audio is held to (none: no limit),
// and a flag that, once set, ends it early with the audio left as it was; overBudget, when given, is set when
// the budget had no room for it.
struct ConversionControl {
    ConvertedAudioBudget* budget = nullptr;
    const std::atomic<bool>* stop = nullptr;
    bool* overBudget = nullptr;
};

// CT, on an entry no voice plays (a prepared one). Converts the entry's audio (as read from the file) to the
// key's tempo and pitch through the time-stretch engine, fed as a loop (stretch/LoopFeed.h) so that the
// converted audio wraps seamlessly; with the key's tempo equal to the recording's and no transposition, or
// when the conversion cannot run, the audio stays as it is. So it does, with a trace line, for a time ratio
// outside 0.25..4 or a shift of more than 12.5 semitones either way (more than the instrument's settings can
// ask), and for converted audio that the budget has no room for. Owns one engine state for the run, so
// conversions of different entries may run on different threads. The cache is asked first and given what was
// converted. Returns the bytes of converted audio the entry now holds, reserved from the budget; 0 when it
// holds the recording's own.
std::uint64_t adaptSample(LoadedSample& entry, const ConversionCache& cache = {},
                          const ConversionControl& control = {});

} // namespace kuvaro
