// SPDX-License-Identifier: GPL-2.0-or-later
#include "record/Program.h"
#include "record/ProgramExtension.h"
#include "record/SlotParameters.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <gtest/gtest.h>
#include <vector>

namespace kuvaro {
namespace {

// Pins the byte layout and default values of the program record and of the extension that follows
// it, along with the helpers that fill, copy and read them. Many checks use memcmp or raw bit
// patterns instead of comparing fields, because a change of layout could leave each field reading
// correctly while stored bytes no longer match. The copy and extension tests walk through sizes on
// both sides of a limit, so truncated and oversized input is covered too. Each test builds its own
// records, so none depends on another having run.
TEST(SlotSelection, EmptySelectionBytes) {
    const SlotSelection empty = emptySelection();
    const unsigned char expected[24] = {0xFF, 0xFF, 0xFF, 0x00, 0x00, 0x00, 0xF0, 0x42, 0, 0, 0, 0,
                                        0,    0,    0,    0,    1,    0,    0,    0,    0, 0, 0, 0};
    EXPECT_EQ(std::memcmp(&empty, expected, sizeof expected), 0);
    EXPECT_FALSE(empty.isLoadable());
}

// The key covers the unused bytes too: two selections naming the same sample still count as
// different when only those bytes differ.
TEST(SlotSelection, KeysDifferInUnusedBytes) {
    SlotSelection a = emptySelection();
    a.category = 1;
    a.subCategory = 2;
    a.sample = 3;
    SlotSelection b = a;
    EXPECT_TRUE(sameKey(a, b));
    b.unused1[2] = 1;
    EXPECT_FALSE(sameKey(a, b));
    // Start again from an equal copy, so that unused0 alone accounts for the next difference.
    b = a;
    b.unused0 = 7;
    EXPECT_FALSE(sameKey(a, b));
}

TEST(SlotSelection, LoadableNeedsAllThreeIndices) {
    SlotSelection s = emptySelection();
    s.category = 0;
    s.subCategory = 0;
    EXPECT_FALSE(s.isLoadable());
    // Index 0 is a real choice, not a blank: the selection was unloadable a line earlier only
    // because sample still had its empty value.
    s.sample = 0;
    EXPECT_TRUE(s.isLoadable());
}

// Bits are compared so that a default off by one unit in the last place fails: 0x3F4CCCCD is the
// float nearest 0.8 and 0x3F36DB6E the one nearest 5/7.
TEST(SlotDefaults, BitPatternsOfVolumeAndQuantize) {
    std::uint32_t bits = 0;
    std::memcpy(&bits, &kSlotDefaults[Volum], 4);
    EXPECT_EQ(bits, 0x3F4CCCCDu);
    std::memcpy(&bits, &kSlotDefaults[Quant], 4);
    EXPECT_EQ(bits, 0x3F36DB6Eu);
}

TEST(SlotDefaults, WriteKeepsOutput) {
    Program program{};
    program.setParam(5, Outpu, 3.0f);
    // Start needs a value other than its default of 0, or the check below would pass without
    // anything being written.
    program.setParam(5, Start, 0.4f);
    writeSlotDefaults(program, 5);
    EXPECT_EQ(program.param(5, Start), 0.0f);
    EXPECT_EQ(program.param(5, End), 1.0f);
    EXPECT_EQ(program.param(5, Outpu), 3.0f);
    EXPECT_EQ(program.param(4, End), 0.0f); // other slots untouched
}

// Whatever the size, the program afterwards holds exactly the bytes a plain copy of min(size, 4064) bytes
// over it would give, values cut in the middle included.
TEST(ProgramBytes, CopyMatchesAByteCopyOfTheCoveredPart) {
    std::vector<unsigned char> source(5000);
    for (std::size_t i = 0; i < source.size(); ++i) {
        // 37 is odd, so any 256 neighbouring bytes all differ and a copy shifted by a few bytes is
        // noticed.
        source[i] = static_cast<unsigned char>(i * 37 + 11);
    }
    // 4063 stops one byte short of the whole program, 4064 covers it exactly, and 5000 has to be
    // cut to 4064.
    for (const std::size_t size :
         {std::size_t{0}, std::size_t{1}, std::size_t{32}, std::size_t{34}, std::size_t{100},
          std::size_t{2911}, std::size_t{2913}, std::size_t{2912 + 30}, std::size_t{4063}, std::size_t{4064},
          std::size_t{5000}}) {
        Program program{};
        // Fill the target with recognisable values first; bytes past the copied part must keep
        // them, which an all-zero program could not show if they were wrongly cleared.
        for (int slot = 0; slot < kSlotCount; ++slot) {
            writeSlotDefaults(program, slot);
            program.selections[slot] = emptySelection();
        }
        // Build the expected bytes before the call changes the program: with size 100, bytes 0 to
        // 99 come from source and 100 to 4063 stay as they were.
        std::vector<unsigned char> expected(kProgramSize);
        std::memcpy(expected.data(), &program, kProgramSize);
        std::memcpy(expected.data(), source.data(), std::min(size, kProgramSize));
        copyProgramBytes(program, source.data(), size);
        EXPECT_EQ(std::memcmp(&program, expected.data(), kProgramSize), 0) << size << " bytes";
    }
    // Onto itself it changes nothing.
    Program program{};
    writeSlotDefaults(program, 3);
    const Program before = program;
    // Source and target overlap completely here, so the copy may not clear or overwrite anything
    // it has yet to read.
    copyProgramBytes(program, &program, kProgramSize);
    EXPECT_EQ(std::memcmp(&program, &before, kProgramSize), 0);
}

// Both limits are inclusive and infinities land on the nearer one. NaN has no nearer limit and
// gives 120, so a clamp built from comparisons alone is not enough.
TEST(SlotTempo, BoundedToTheEditorsRange) {
    const struct {
        float tempo, bounded;
    } cases[] = {{60.0f, 60.0f},     {240.0f, 240.0f}, {97.5f, 97.5f},   {59.99f, 60.0f},
                 {0.0f, 60.0f},      {-120.0f, 60.0f}, {1e30f, 240.0f},  {INFINITY, 240.0f},
                 {-INFINITY, 60.0f}, {NAN, 120.0f},    {240.01f, 240.0f}};
    for (const auto& c : cases) {
        EXPECT_EQ(boundedSlotTempo(c.tempo), c.bounded) << c.tempo;
    }
}

// The record after the program: what a build writes reads back, and every fault is told apart so that it
// can be ignored with a trace line: nothing there, too few bytes, another tag or version 0, a later version.
TEST(ProgramExtension, WrittenReadsBackAndFaultsAreToldApart) {
    std::uint32_t flags = 99;
    for (const bool on : {false, true}) {
        const ProgramExtension written = makeProgramExtension(on);
        std::vector<unsigned char> bytes(sizeof written);
        std::memcpy(bytes.data(), &written, sizeof written);
        const unsigned char expected[16] = {
            'K', 'V', 'X', 'T', 1, 0, 0, 0, 4, 0, 0, 0, static_cast<unsigned char>(on ? 1 : 0), 0, 0, 0};
        EXPECT_EQ(std::memcmp(bytes.data(), expected, 16), 0);
        EXPECT_EQ(readProgramExtension(bytes.data(), bytes.size(), flags), ExtensionRead::read);
        EXPECT_EQ(flags, on ? kFollowHostTempoFlag : 0u);
        // A later build may append more after the record: still read.
        bytes.push_back(7);
        EXPECT_EQ(readProgramExtension(bytes.data(), bytes.size(), flags), ExtensionRead::read);
    }
    const ProgramExtension good = makeProgramExtension(true);
    std::vector<unsigned char> bytes(sizeof good);
    std::memcpy(bytes.data(), &good, sizeof good);
    EXPECT_EQ(readProgramExtension(nullptr, 0, flags), ExtensionRead::absent);
    EXPECT_EQ(readProgramExtension(bytes.data(), 0, flags), ExtensionRead::absent);
    // Cuts inside the tag, right after it, at the end of the 12 bytes before the flags, and one
    // byte short of the full 16 all count as truncated, never as foreign.
    for (const std::size_t size : {1u, 3u, 4u, 11u, 12u, 15u}) {
        EXPECT_EQ(readProgramExtension(bytes.data(), size, flags), ExtensionRead::truncated) << size;
        EXPECT_EQ(flags, 0u);
    }
    std::vector<unsigned char> other = bytes;
    other[0] = 'X';
    EXPECT_EQ(readProgramExtension(other.data(), other.size(), flags), ExtensionRead::foreign);
    other = bytes;
    other[4] = 0;
    EXPECT_EQ(readProgramExtension(other.data(), other.size(), flags), ExtensionRead::foreign) << "version 0";
    other = bytes;
    other[4] = 2;
    EXPECT_EQ(readProgramExtension(other.data(), other.size(), flags), ExtensionRead::newer);
    EXPECT_EQ(flags, 0u);
    other = bytes;
    other[8] = 200; // says more bytes follow than there are
    EXPECT_EQ(readProgramExtension(other.data(), other.size(), flags), ExtensionRead::truncated);
    other = bytes;
    // The flag bytes are still in the buffer, but the length stored in the record decides, and 0
    // leaves no room for flags.
    other[8] = 0; // says no flags follow
    EXPECT_EQ(readProgramExtension(other.data(), other.size(), flags), ExtensionRead::truncated);
}

} // namespace
} // namespace kuvaro
