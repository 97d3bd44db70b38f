// SPDX-License-Identifier: GPL-2.0-or-later
#include "content/SampleRecordCheck.h"

#include <algorithm>
#include <cstdarg>
#include <cstdio>

namespace kuvaro {
namespace {

// Judges sample records in three steps: each record's numbers and position alone, then the blocks
// inside the audio area against one another, then whether a faulty stereo block would fit as a
// single channel. The steps share one vector of verdicts indexed like the records, and a fault
// found early is not replaced by a later one. Turning a verdict into text needs the same record
// array, because an overlap names its partner by index.
constexpr std::uint64_t kHeaderEnd = sizeof(ZbkHeader);

// The 3 are the guard values of each channel's block, one in front and two behind: 1000 stereo
// frames take (1000 + 3) * 2 * 2 = 4012 bytes. The result has meaning only for a positive length,
// as a negative one wraps to a huge count.
std::uint64_t audioBytes(const SampleRecord& record, int channels) {
    return (std::uint64_t(record.length) + 3) * std::uint64_t(channels) * sizeof(std::int16_t);
}

// The faults a record shows on its own, before its place among the others is looked at.
SampleFault numbersFault(const SampleRecord& record) {
    if (record.length <= 0) {
        return SampleFault::noFrames;
    }
    // Guards count towards the limit, so a mono record may have up to 536,870,909 frames and a
    // stereo one 268,435,453. The 64-bit sum cannot wrap, since the length is known to be positive
    // here.
    if ((std::uint64_t(record.length) + 3) * std::uint64_t(record.channels()) > kMaxSampleValues) {
        return SampleFault::tooLong;
    }
    if (record.sampleRate < kMinRecordRate || record.sampleRate > kMaxRecordRate) {
        return SampleFault::sampleRate;
    }
    // The negated range also refuses NaN, for which both comparisons are false.
    if (!(record.tempo >= kMinRecordTempo && record.tempo <= kMaxRecordTempo)) {
        return SampleFault::tempo;
    }
    return SampleFault::none;
}

__attribute__((format(printf, 1, 2))) std::string format(const char* pattern, ...) {
    // vsnprintf cuts a longer message to fit and still terminates it.
    char text[200];
    std::va_list arguments;
    va_start(arguments, pattern);
    std::vsnprintf(text, sizeof text, pattern, arguments);
    va_end(arguments);
    return text;
}

} // namespace

std::vector<SampleCheck> checkSampleRecords(const SampleRecord* records, std::size_t count,
                                            std::uint64_t audioStart, std::uint64_t fileSize) {
    std::vector<SampleCheck> checks(count);
    std::vector<std::size_t> placed; // records whose audio lies within the audio area, by where it begins
    for (std::size_t i = 0; i < count; ++i) {
        const SampleRecord& record = records[i];
        SampleCheck& check = checks[i];
        check.fault = numbersFault(record);
        if (check.fault == SampleFault::noFrames || check.fault == SampleFault::tooLong) {
            continue; // no block to place
        }
        check.begin = record.dataOffset;
        check.end = check.begin + audioBytes(record, record.channels());
        // A sample rate or tempo fault found before stays, and bound then stays 0, so a nonzero
        // bound always belongs to the reported fault.
        const auto fail = [&](SampleFault fault, std::uint64_t bound) {
            if (check.fault == SampleFault::none) {
                check.fault = fault;
                check.bound = bound;
            }
        };
        // The tests go from the lowest bound upwards, so the first match names the area the audio
        // begins in. end is one past the last byte, so a block ending exactly at fileSize passes.
        if (check.begin < kHeaderEnd) {
            fail(SampleFault::intoHeader, kHeaderEnd);
        } else if (check.begin < audioStart) {
            fail(SampleFault::intoDirectory, audioStart);
        } else if (check.end > fileSize) {
            fail(SampleFault::beyondFile, fileSize);
        } else {
            // A record with a bad rate or tempo is placed too, so that a neighbour sharing its
            // bytes is still marked.
            placed.push_back(i);
        }
    }
    std::stable_sort(placed.begin(), placed.end(),
                     [&](std::size_t a, std::size_t b) { return checks[a].begin < checks[b].begin; });
    // A sweep in the order the blocks begin, with the block reaching furthest so far: a block that begins
    // before that one ends overlaps it, and every overlapping block is found this way.
    const auto overlaps = [&](std::size_t i, std::size_t other) {
        SampleCheck& check = checks[i];
        // An earlier fault is kept and other is then left unset. A block that is hit repeatedly
        // names the partner seen last.
        if (check.fault == SampleFault::none || check.fault == SampleFault::overlap) {
            check.fault = SampleFault::overlap;
            check.other = other;
        }
    };
    std::size_t furthest = 0;
    for (std::size_t n = 0; n < placed.size(); ++n) {
        const std::size_t i = placed[n];
        // With blocks 100..200, 120..140 and 150..180 (ends exclusive), the third is compared with
        // the first, which still reaches furthest; comparing it with the second would miss the
        // overlap. Blocks that merely touch do not overlap.
        if (n > 0 && checks[i].begin < checks[furthest].end) {
            overlaps(i, furthest);
            overlaps(furthest, i);
        }
        if (n == 0 || checks[i].end > checks[furthest].end) {
            furthest = i;
        }
    }
    for (std::size_t i = 0; i < count; ++i) {
        SampleCheck& check = checks[i];
        // A stereo block of 1000 frames at byte 10000 ends at 14012, but its first channel ends at
        // 12006. If the other block begins at 12006, oneChannel becomes true. For records without
        // frames this value is meaningless, but neither branch below uses it.
        const std::uint64_t oneChannelEnd = check.begin + audioBytes(records[i], 1);
        if (records[i].stereo() && check.fault == SampleFault::beyondFile) {
            check.oneChannel = oneChannelEnd <= fileSize;
        } else if (records[i].stereo() && check.fault == SampleFault::overlap) {
            const SampleCheck& other = checks[check.other];
            check.oneChannel = other.begin > check.begin && oneChannelEnd <= other.begin;
        }
    }
    return checks;
}

std::string describeSampleCheck(const SampleCheck& check, const SampleRecord* records, std::size_t index) {
    const SampleRecord& record = records[index];
    const auto begin = static_cast<unsigned long long>(check.begin);
    const auto bound = static_cast<unsigned long long>(check.bound);
    std::string text;
    switch (check.fault) {
    case SampleFault::none:
        return text;
    case SampleFault::noFrames:
        return format("a length of %d frames", record.length);
    case SampleFault::tooLong:
        return format("%d frames, more than a sample may hold (%llu values)", record.length,
                      static_cast<unsigned long long>(kMaxSampleValues));
    case SampleFault::sampleRate:
        return format("a sample rate of %d Hz (a recording has %d to %d)", record.sampleRate, kMinRecordRate,
                      kMaxRecordRate);
    case SampleFault::tempo:
        return format("a tempo of %g bpm (a recording has %g to %g)", static_cast<double>(record.tempo),
                      static_cast<double>(kMinRecordTempo), static_cast<double>(kMaxRecordTempo));
    case SampleFault::intoHeader:
        return format("audio at byte %llu points into the header (bytes 0 to %llu)", begin, bound - 1);
    case SampleFault::intoDirectory:
        return format("audio at byte %llu points into the directory (bytes %llu to %llu)", begin,
                      static_cast<unsigned long long>(kHeaderEnd), bound - 1);
    // Only this case and overlap go on to the closing remark, since oneChannel is set for no other
    // fault.
    case SampleFault::beyondFile:
        text = format("audio at bytes %llu to %llu runs past the end of the file (%llu bytes)", begin,
                      static_cast<unsigned long long>(check.end - 1), bound);
        break;
    case SampleFault::overlap: {
        const SampleRecord& other = records[check.other];
        const std::uint64_t otherEnd = other.dataOffset + audioBytes(other, other.channels());
        // The precision in %.24s is needed because a stored name may fill its whole field without
        // a terminating null.
        text = format(
            "audio at bytes %llu to %llu overlaps the audio of \"%.24s\" (record %llu, bytes %u to %llu)",
            begin, static_cast<unsigned long long>(check.end - 1), other.name,
            static_cast<unsigned long long>(check.other), other.dataOffset,
            static_cast<unsigned long long>(otherEnd - 1));
        break;
    }
    }
    if (check.oneChannel) {
        text += "; it is flagged stereo, but the space holds one channel";
    }
    return text;
}

} // namespace kuvaro
