// SPDX-License-Identifier: GPL-2.0-or-later
#include "content/SampleAudio.h"

#include "content/ZbkScramble.h"
#include "record/Trace.h"

#include <cstring>
#include <new>

namespace kuvaro {
namespace {

// Four words at a time: a byte swap inside each 16-bit lane, then the mask on every lane.
void unscrambleWords(std::int16_t* words, std::uint64_t count) {
    constexpr std::uint64_t lowBytes = 0x00FF00FF00FF00FFull;
    // Multiplying by a one in each 16-bit lane copies the mask into all four lanes.
    constexpr std::uint64_t masks = 0x0001000100010001ull * kZbkScrambleMask;
    std::uint64_t i = 0;
    for (; i + 4 <= count; i += 4) {
        std::uint64_t lanes;
        // memcpy rather than a cast pointer: the words are only sure to be aligned for 16 bits.
        std::memcpy(&lanes, words + i, sizeof lanes);
        // The AND drops bits that the shift carried in from a neighbouring lane; 0x1234 becomes
        // 0x3412 before the mask.
        lanes = (((lanes >> 8) & lowBytes) | ((lanes & lowBytes) << 8)) ^ masks;
        std::memcpy(words + i, &lanes, sizeof lanes);
    }
    // The last zero to three words: a count of 7 leaves three.
    for (; i < count; ++i) {
        words[i] = unscrambleWord(static_cast<std::uint16_t>(words[i]));
    }
}

} // namespace

std::int16_t* allocateSampleBlock(std::uint64_t count, bool zeroed) {
    if (count == 0 || count > kMaxSampleValues) {
        return nullptr;
    }
    const auto size = static_cast<std::size_t>(count);
    return zeroed ? new (std::nothrow) std::int16_t[size]() : new (std::nothrow) std::int16_t[size];
}

void readSampleAudio(ContentFile& file, LoadedSample& entry) {
    // Freeing first means that every early return below leaves the entry without audio.
    freeSampleAudio(entry);
    const SampleRecord& header = entry.header;
    if (header.refused()) {
        traceMessage("readSampleAudio: %.24s was refused when the directory was read\n", header.name);
        return;
    }
    // Must precede the unsigned arithmetic: a length of -1 would wrap to 2 values per channel and
    // could pass the size check.
    if (header.length < 0) {
        traceMessage("readSampleAudio: %.24s has a negative length %d\n", header.name, header.length);
        return;
    }
    // Three guards per channel, one before the frames and two after: 100 stereo frames take 206
    // values, 412 bytes.
    const std::uint64_t count = (std::uint64_t(header.length) + 3) * std::uint64_t(header.channels());
    const std::uint64_t end = std::uint64_t{header.dataOffset} + count * sizeof(std::int16_t);
    if (end > file.size()) {
        traceMessage(
            "readSampleAudio: the audio of %.24s (offset %u, %llu values) lies beyond the end of the "
            "file (%llu bytes)\n",
            header.name, header.dataOffset, static_cast<unsigned long long>(count),
            static_cast<unsigned long long>(file.size()));
        return;
    }
    std::int16_t* block = allocateSampleBlock(count, false);
    if (!block) {
        traceMessage("readSampleAudio: no memory for %llu values of %.24s\n",
                     static_cast<unsigned long long>(count), header.name);
        return;
    }
    if (!file.readAt(header.dataOffset, block, static_cast<std::size_t>(count) * sizeof(std::int16_t))) {
        traceMessage("readSampleAudio: the file ended while reading %.24s\n", header.name);
        // The entry does not own the block until the read has succeeded, so it is freed here.
        delete[] block;
        return;
    }
    if (header.scrambled()) {
        unscrambleWords(block, count);
    }
    entry.block = block;
    // Steps over the front guard, so data[-1] is readable; freeing must go through block.
    entry.data = block + 1;
}

void freeSampleAudio(LoadedSample& entry) {
    delete[] entry.block;
    entry.block = nullptr;
    entry.data = nullptr;
}

} // namespace kuvaro
