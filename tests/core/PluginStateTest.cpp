// SPDX-License-Identifier: GPL-2.0-or-later
#include "PluginFixture.h"

#include "record/Program.h"

#include <cmath>
#include <cstring>
#include <vector>

namespace kuvaro::test {
namespace {

// Checks the plug-in's state as a host reads and writes it: whole chunks, single parameters and
// the program's name, which are views of one stored program. That program is 4064 bytes: a 32-byte
// name, 48 slots of 15 floats from byte 32, and 48 selections of 24 bytes from byte 2912. The
// chunk handed to the host adds a 16-byte extension. The last test renders blocks with nothing to
// play.
float floatAt(const unsigned char* bytes, std::size_t offset) {
    float value;
    // Copying the bytes works at any alignment, where reading through a cast pointer would not.
    std::memcpy(&value, bytes + offset, 4);
    return value;
}

TEST_F(PluginTest, NewPluginChunkIsTheDefaultProgram) {
    std::int32_t size = 0;
    const unsigned char* data = chunk(size);
    ASSERT_EQ(size, 4064 + 16);
    ASSERT_NE(data, nullptr);
    for (int i = 0; i < 32; ++i) {
        EXPECT_EQ(data[i], 0) << i;
    }
    const float defaults[15] = {0, 1, 0, 0.8f, 0, 0, 0, 0, 0, 0, 1, 0, 0, 5.0f / 7.0f, 0};
    for (int slot = 0; slot < 48; ++slot) {
        for (int p = 0; p < 15; ++p) {
            // Values are stored slot by slot: slot 1's fourth value is number 1 * 15 + 3 = 18, at
            // byte 32 + 4 * 18 = 104.
            EXPECT_EQ(floatAt(data, 32 + 4 * (slot * 15 + p)), defaults[p]) << slot << " " << p;
        }
    }
    const SlotSelection empty = emptySelection();
    for (int slot = 0; slot < 48; ++slot) {
        EXPECT_EQ(std::memcmp(data + 2912 + 24 * slot, &empty, 24), 0) << slot;
    }
}

TEST_F(PluginTest, ParametersStoreAnyValueUnclamped) {
    EXPECT_FLOAT_EQ(getParameter(3), 0.8f);
    EXPECT_EQ(getParameter(1), 1.0f);
    EXPECT_EQ(getParameter(10), 1.0f);
    EXPECT_FLOAT_EQ(getParameter(13), 0.7142857f);
    EXPECT_EQ(getParameter(14), 0.0f);

    // Parameter 14 picks an output pair, and its text is bounded to the menu, yet the stored value
    // is not. 1e-40 is a subnormal float and would read back as 0 if anything on the way flushed
    // it.
    const float values[] = {3.0f, -1.0f, 1e30f, -0.0f, 1e-40f};
    for (const float value : values) {
        setParameter(14, value);
        EXPECT_EQ(getParameter(14), value);
    }
    setParameter(5, NAN);
    // NAN compares unequal to itself, so EXPECT_EQ cannot be used here.
    EXPECT_TRUE(std::isnan(getParameter(5)));

    // Out of range: nothing stored anywhere, reads answer 0.
    std::int32_t size = 0;
    // The two chunk calls form one range, which relies on both returning the same address.
    const std::vector<unsigned char> before(chunk(size), chunk(size) + 4064);
    // 1 << 30 times four bytes is 2^32, which wraps to offset 0 in 32-bit arithmetic; an unchecked
    // index could land on the first value.
    for (const int index : {721, 722, -1, -720, 1 << 30}) {
        setParameter(index, 0.5f);
        EXPECT_EQ(getParameter(index), 0.0f);
    }
    EXPECT_EQ(std::memcmp(before.data(), chunk(size), 4064), 0);
}

TEST_F(PluginTest, SetChunkCopiesAtMostOneProgramAndReportsTheSize) {
    std::vector<unsigned char> data(5000, 0);
    // Eight bytes take in the name's terminating NUL.
    std::memcpy(data.data(), "Verse:A", 8);
    for (int i = 0; i < 1000; ++i) {
        const float value = 0.25f;
        std::memcpy(data.data() + 32 + 4 * i, &value, 4);
    }
    // 100 bytes: the name and the first 17 values (32 + 68 bytes).
    EXPECT_EQ(plugin.dispatch(effSetChunk, 1, 100, data.data()), 100);
    EXPECT_EQ(plugin.text(effGetProgramName), "Verse-A");
    for (int i = 0; i < 17; ++i) {
        EXPECT_EQ(getParameter(i), 0.25f) << i;
    }
    // Value 17 begins at byte 32 + 4 * 17 = 100, the first byte the short chunk does not cover.
    EXPECT_EQ(getParameter(17), 0.0f); // slot 1's Attac, untouched

    // 5000 bytes: one program's worth is used, 5000 reported.
    SlotSelection selections[48];
    for (SlotSelection& s : selections) {
        s = emptySelection();
    }
    // The thousand floats run to byte 4032, past the 720 parameters and into the selections, so
    // these are overwritten with empty ones before a full program is loaded.
    std::memcpy(data.data() + 2912, selections, sizeof selections);
    EXPECT_EQ(plugin.dispatch(effSetChunk, 0, 5000, data.data()), 5000);
    EXPECT_EQ(getParameter(719), 0.25f);
    std::int32_t size = 0;
    // The bytes match with the colon in the name: the stored name keeps it, and the dash appears
    // only when the host asks for the name.
    EXPECT_EQ(std::memcmp(chunk(size), data.data(), 4064), 0);

    // Nothing, or a negative size, changes nothing.
    EXPECT_EQ(plugin.dispatch(effSetChunk, 0, 0, nullptr), 0);
    EXPECT_EQ(plugin.dispatch(effSetChunk, 0, -5, data.data()), -5);
    EXPECT_EQ(getParameter(719), 0.25f);
}

TEST_F(PluginTest, ProgramNames) {
    char name[] = "Verse:A:B";
    plugin.dispatch(effSetProgramName, 0, 0, name);
    EXPECT_EQ(plugin.text(effGetProgramName), "Verse-A-B");
    char text[64] = "x";
    EXPECT_EQ(plugin.dispatch(effGetProgramNameIndexed, 0, 0, text), 1);
    EXPECT_STREQ(text, "Verse-A-B");
    // There is just one program, so index 1 answers 0 and also empties the text left from the call
    // before.
    EXPECT_EQ(plugin.dispatch(effGetProgramNameIndexed, 1, 0, text), 0);
    EXPECT_STREQ(text, "");

    // A long name is stored up to 31 characters but handed to the host within its 24-byte buffer.
    char longName[] = "abcdefghijklmnopqrstuvwxyz0123456789";
    plugin.dispatch(effSetProgramName, 0, 0, longName);
    std::int32_t size = 0;
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(chunk(size))), "abcdefghijklmnopqrstuvwxyz01234");
    char hostBuffer[kVstMaxProgNameLen + 8];
    std::memset(hostBuffer, 'Z', sizeof hostBuffer);
    plugin.dispatch(effGetProgramName, 0, 0, hostBuffer);
    // 23 characters and the NUL fill the 24 bytes; the Z at index 24 shows that nothing was
    // written beyond them.
    EXPECT_EQ(std::string(hostBuffer), "abcdefghijklmnopqrstuvw");
    EXPECT_EQ(hostBuffer[kVstMaxProgNameLen], 'Z');
    EXPECT_EQ(plugin.dispatch(effGetProgram), 0);
}

TEST_F(PluginTest, SetProgramReappliesTheStoredValues) {
    setParameter(30, 0.125f);
    plugin.dispatch(effSetProgram, 0, 0);
    EXPECT_EQ(getParameter(30), 0.125f);
    plugin.dispatch(effSetProgram, 0, 1); // only program 0 exists
    EXPECT_EQ(plugin.dispatch(effGetProgram), 0);
}

TEST_F(PluginTest, ResumeWithoutContentAndSilentBlocks) {
    plugin.setSampleRate(48000.0f);
    plugin.setBlockSize(64);
    plugin.resume();
    EXPECT_EQ(host::hostState().wantMidi.load(), 1);

    std::vector<std::vector<float>> buffers(8, std::vector<float>(64, 0.5f));
    float* outputs[8];
    for (int i = 0; i < 8; ++i) {
        outputs[i] = buffers[i].data();
    }
    // Replacing clears, accumulating adds nothing when nothing sounds.
    effect->processReplacing(effect, nullptr, outputs, 64);
    for (const auto& buffer : buffers) {
        for (const float value : buffer) {
            ASSERT_EQ(value, 0.0f);
        }
    }
    for (auto& buffer : buffers) {
        std::fill(buffer.begin(), buffer.end(), 0.25f);
    }
    // process adds to what the buffers hold, so silence has to leave 0.25 exactly as it was.
    effect->process(effect, nullptr, outputs, 64);
    for (const auto& buffer : buffers) {
        for (const float value : buffer) {
            ASSERT_EQ(value, 0.25f);
        }
    }
    // Odd block sizes and null buffers never crash.
    effect->processReplacing(effect, nullptr, outputs, 0);
    effect->processReplacing(effect, nullptr, nullptr, 64);
    plugin.suspend();
}

} // namespace
} // namespace kuvaro::test
