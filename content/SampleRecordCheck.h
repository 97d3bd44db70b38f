// SPDX-License-Identifier: GPL-2.0-or-later
// The checks every sample record of a content file must pass before its audio may be read: numbers within
// the limits of ZbkRecords.h, and an audio block inside the file's audio area, clear of the header, the
// directory and every other sample's audio. No two samples can then make the plug-in hold the same bytes
// twice, and the audio of a whole file is bounded by its size. The reader applies them to its directory;
// the content tool's verify reports what they find. CT/OFF: they allocate.
#pragma once

#include "record/ZbkRecords.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace kuvaro {

enum class SampleFault : std::uint8_t {
    none,
    noFrames,      // a length of 0 or less
    tooLong,       // more values than kMaxSampleValues
    sampleRate,    // outside kMinRecordRate..kMaxRecordRate
    tempo,         // not a number within kMinRecordTempo..kMaxRecordTempo
    intoHeader,    // the audio begins inside the header
    intoDirectory, // the audio begins inside the directory
    beyondFile,    // the audio ends past the end of the file
    overlap,       // the audio shares bytes with another sample's audio
};

struct SampleCheck {
    SampleFault fault = SampleFault::none;
    std::uint64_t begin = 0, end = 0; // the audio's bytes, begin .. end - 1
    std::uint64_t bound = 0; // intoHeader, intoDirectory: where that ends; beyondFile: the file's size
    std::size_t other = 0;   // overlap: the record index of a sample whose audio it shares bytes with
    bool oneChannel = false; // flagged stereo, but one channel's block would fit: it ends by the file's end
                             // or by the other sample's audio
};

// One verdict per record, records[0 .. count) in file order; the audio area runs from audioStart (the end of
// the directory) to fileSize. Every block that overlaps another is refused, both of a pair: which of the two
// is at fault cannot be told from the records.
std::vector<SampleCheck> checkSampleRecords(const SampleRecord* records, std::size_t count,
                                            std::uint64_t audioStart, std::uint64_t fileSize);

// The verdict as text for a message ("" when there is no fault); records as given to checkSampleRecords.
std::string describeSampleCheck(const SampleCheck& check, const SampleRecord* records, std::size_t index);

} // namespace kuvaro
