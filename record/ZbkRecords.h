// SPDX-License-Identifier: GPL-2.0-or-later
// The directory records of a content file, exactly as stored (little-endian, packed). Records and
// constants: any thread.
#pragma once

#include <cstddef>
#include <cstdint>

namespace kuvaro {

constexpr int kMaxCategories = 25;
constexpr int kMaxSubCategories = 64; // per category
constexpr int kMaxSamples = 24;       // per sub-category
constexpr int kNameSize = 24;

constexpr std::uint32_t kSampleFlagStereo = 2;
constexpr std::uint32_t kSampleFlagScrambled = 4;
// Never stored: the reader sets it in its own copy of a record whose audio fails the checks of
// SampleRecordCheck.h (and clears it in every other), so that nothing reads that audio.
constexpr std::uint32_t kSampleFlagRefused = 0x8000'0000u;

// What a sample record may hold. The reader refuses the audio of records outside these, the content tool
// builds none.
// Most 16-bit values one sample's audio may hold, guard values included (1 GiB).
inline constexpr std::uint64_t kMaxSampleValues = std::uint64_t{1} << 29;
// Every rate audio is recorded at, 8 kHz telephony to 384 kHz, with room below.
inline constexpr std::int32_t kMinRecordRate = 1000;
inline constexpr std::int32_t kMaxRecordRate = 384000;
// Tempos a recording may carry: wide of any real one. A slot set to a tempo more than four times faster or
// slower than its recording's plays the recording unconverted (the converter's range of time ratios).
inline constexpr float kMinRecordTempo = 24.0f;
inline constexpr float kMaxRecordTempo = 960.0f;

struct ZbkHeader {
    std::int32_t checkWord;
    std::int32_t categoryCount;
    std::int32_t subCategoryTotal;
    std::int32_t sampleTotal;
};

struct CategoryRecord {
    char name[kNameSize];
    std::int32_t subCategoryCount;
};

struct SubCategoryRecord {
    char name[kNameSize];
    std::int32_t sampleCount;
    std::uint8_t reserved[8];
};

struct SampleRecord {
    char name[kNameSize];
    float tempo;             // beats per minute of the recording
    std::int32_t sampleRate; // Hz
    std::int32_t length;     // frames
    float lengthFloat;       // the reader overwrites it with length
    std::uint32_t flags;     // kSampleFlagStereo, kSampleFlagScrambled
    std::uint8_t reserved[8];
    std::uint32_t dataOffset; // absolute file offset of the audio

    bool stereo() const { return (flags & kSampleFlagStereo) != 0; }
    bool scrambled() const { return (flags & kSampleFlagScrambled) != 0; }
    bool refused() const { return (flags & kSampleFlagRefused) != 0; }
    int channels() const { return stereo() ? 2 : 1; }
};

static_assert(sizeof(ZbkHeader) == 16);
static_assert(sizeof(CategoryRecord) == 28);
static_assert(offsetof(CategoryRecord, subCategoryCount) == 24);
static_assert(sizeof(SubCategoryRecord) == 36);
static_assert(offsetof(SubCategoryRecord, sampleCount) == 24);
static_assert(offsetof(SubCategoryRecord, reserved) == 28);
static_assert(sizeof(SampleRecord) == 56);
static_assert(offsetof(SampleRecord, tempo) == 24);
static_assert(offsetof(SampleRecord, sampleRate) == 28);
static_assert(offsetof(SampleRecord, length) == 32);
static_assert(offsetof(SampleRecord, lengthFloat) == 36);
static_assert(offsetof(SampleRecord, flags) == 40);
static_assert(offsetof(SampleRecord, reserved) == 44);
static_assert(offsetof(SampleRecord, dataOffset) == 52);

} // namespace kuvaro
