// SPDX-License-Identifier: GPL-2.0-or-later
// What a host's generic editor shows for each parameter: the value as the engine reads it, with its unit.
#include "PluginFixture.h"

#include <cmath>
#include <cstring>
#include <limits>
#include <string>

namespace kuvaro::test {
namespace {

TEST_F(PluginTest, ValueTextsAndLabels) {
    constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();
    const struct {
        int index;
        float value;
        const char* display;
        const char* label;
    } cases[] = {
        // Start and End: % of the sample, bounded as note-on bounds them.
        {0, 0.0f, "0.0", "%"},
        {0, 0.25f, "25.0", "%"},
        {16, 0.125f, "12.5", "%"},
        {0, 1.5f, "100.0", "%"},
        {1, -1.0f, "0.0", "%"},
        {0, kNaN, "0.0", "%"},
        // Attac and Relea: the segment's length, 10 ms to 8.01 s, cubic.
        {2, 0.0f, "10.0", "ms"},
        {2, 0.2f, "74.0", "ms"},
        {2, 0.5f, "1010", "ms"},
        {4, 1.0f, "8010", "ms"},
        {4, 2.0f, "8010", "ms"},
        // Volum: the sustain gain through the curve; 0.8 gives 0.5.
        {3, 1.0f, "0.0", "dB"},
        {3, 0.8f, "-6.0", "dB"},
        {3, 0.5f, "-14.0", "dB"},
        {3, 0.0f, "-inf", "dB"},
        {3, -3.0f, "-inf", "dB"},
        // Switches: PbMde plays once only at exactly 1, Rever from 0.5, FltAc above 0.5, Lock from 0.5.
        {5, 0.999f, "loop", ""},
        {5, 1.0f, "one-shot", ""},
        {6, 0.49f, "forward", ""},
        {6, 0.5f, "reverse", ""},
        {7, 0.5f, "off", ""},
        {7, 0.51f, "on", ""},
        {12, 0.4f, "off", ""},
        {12, 0.5f, "on", ""},
        // Menus: entry numbers truncated and bounded.
        {8, 0.0f, "low", ""},
        {8, 1.0f, "high", ""},
        {8, 2.9f, "band", ""},
        {8, 7.0f, "notch", ""},
        {8, kNaN, "low", ""},
        {9, -0.5f, "12db", ""},
        {9, 1.0f, "24db", ""},
        // Cutof: value cubed times 22050 Hz.
        {10, 1.0f, "22050", "Hz"},
        {10, 0.5f, "2756", "Hz"},
        {10, 0.2f, "176", "Hz"},
        {10, 0.0f, "0.0", "Hz"},
        {10, 3.0f, "22050", "Hz"},
        {11, 0.3f, "30.0", "%"},
        {11, 1.5f, "100.0", "%"},
        // Quant: choice trunc(6.99 x value) of the seven, the separator skipped.
        {13, 0.0f, "off", ""},
        {13, 1.0f / 6.0f, "1 bar", ""},
        {13, 2.0f / 6.0f, "1/2", ""},
        {13, 5.0f / 7.0f, "1/8", ""},
        {13, 1.0f, "1/32", ""},
        {13, 5.0f, "1/32", ""},
        {13, -1.0f, "off", ""},
        // Outpu: the pair a voice writes; a fraction straddles two menu entries.
        {14, 0.0f, "1+2", ""},
        {14, 1.0f, "3+4", ""},
        {14, 0.6f, "2+3", ""},
        {719, 2.0f, "5+6", ""},
        {14, 3.0f, "7+8", ""},
        {14, 5.0f, "7+8", ""},
        {14, -2.0f, "1+2", ""},
    };
    for (const auto& c : cases) {
        setParameter(c.index, c.value);
        EXPECT_EQ(plugin.text(effGetParamDisplay, c.index), c.display) << c.index << " = " << c.value;
        EXPECT_EQ(plugin.text(effGetParamLabel, c.index), c.label) << c.index;
    }
}

TEST_F(PluginTest, ValueTextsStayWithinTheParameterTextLimit) {
    // Hosts hand over buffers of kVstMaxParamStrLen characters and the NUL.
    const float values[] = {0.0f,   0.5f,
                            1.0f,   -1e30f,
                            1e30f,  std::numeric_limits<float>::quiet_NaN(),
                            1e-40f, -0.0f,
                            0.999f, std::numeric_limits<float>::infinity()};
    for (const float value : values) {
        for (int index = 0; index < 720; ++index) {
            setParameter(index, value);
            for (const std::int32_t opcode : {effGetParamDisplay, effGetParamLabel, effGetParamName}) {
                char buffer[32];
                std::memset(buffer, 0x7f, sizeof buffer);
                plugin.dispatch(opcode, index, 0, buffer);
                const void* end = std::memchr(buffer, 0, kVstMaxParamStrLen + 1);
                ASSERT_NE(end, nullptr) << opcode << " " << index << " = " << value;
                EXPECT_EQ(buffer[kVstMaxParamStrLen + 1], 0x7f) << opcode << " " << index;
            }
        }
    }
}

} // namespace
} // namespace kuvaro::test
