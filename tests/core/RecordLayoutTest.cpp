// SPDX-License-Identifier: GPL-2.0-or-later
#include "core/record/Program.h"
#include "core/record/SlotParameters.h"

#include <cstring>
#include <gtest/gtest.h>

namespace kuvaro {
namespace {

TEST(SlotSelection, EmptySelectionBytes) {
    const SlotSelection empty = emptySelection();
    const unsigned char expected[24] = {0xFF, 0xFF, 0xFF, 0x00, 0x00, 0x00, 0xF0, 0x42, 0, 0, 0, 0,
                                        0,    0,    0,    0,    1,    0,    0,    0,    0, 0, 0, 0};
    EXPECT_EQ(std::memcmp(&empty, expected, sizeof expected), 0);
    EXPECT_FALSE(empty.isLoadable());
}

TEST(SlotSelection, KeysDifferInUnusedBytes) {
    SlotSelection a = emptySelection();
    a.category = 1;
    a.subCategory = 2;
    a.sample = 3;
    SlotSelection b = a;
    EXPECT_TRUE(sameKey(a, b));
    b.unused1[2] = 1;
    EXPECT_FALSE(sameKey(a, b));
    b = a;
    b.unused0 = 7;
    EXPECT_FALSE(sameKey(a, b));
}

TEST(SlotSelection, LoadableNeedsAllThreeIndices) {
    SlotSelection s = emptySelection();
    s.category = 0;
    s.subCategory = 0;
    EXPECT_FALSE(s.isLoadable());
    s.sample = 0;
    EXPECT_TRUE(s.isLoadable());
}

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
    program.setParam(5, Start, 0.4f);
    writeSlotDefaults(program, 5);
    EXPECT_EQ(program.param(5, Start), 0.0f);
    EXPECT_EQ(program.param(5, End), 1.0f);
    EXPECT_EQ(program.param(5, Outpu), 3.0f);
    EXPECT_EQ(program.param(4, End), 0.0f); // other slots untouched
}

} // namespace
} // namespace kuvaro
