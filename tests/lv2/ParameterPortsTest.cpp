// SPDX-License-Identifier: GPL-2.0-or-later
// The control ports' units: a port shows what the VST 2 host's text shows for the same stored value (the
// same numbers in the same unit), its range and default are the stored range's and default's, and a value
// that goes to a port and comes back is the value it was.
#include "formats/lv2/ParameterPorts.h"
#include "instrument/ParameterText.h"
#include "record/Program.h"
#include "record/SlotParameters.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <string>

namespace kuvaro::lv2 {
namespace {

struct Mapping {
    SlotParam param;
    float stored;
    float port;
};

TEST(ParameterPorts, PortsShowTheValuesInTheirUnits) {
    const Mapping cases[] = {
        {Start, 0.25f, 25.0f},   {Reson, 1.0f, 100.0f},         {Attac, 0.0f, 10.0f},
        {Attac, 1.0f, 8010.0f},  {Relea, 0.5f, 1010.0f},        {Volum, 1.0f, 0.0f},
        {Volum, 0.8f, -6.0206f}, {Volum, 0.0f, kVolumeFloorDb}, {Cutof, 1.0f, 22050.0f},
        {Cutof, 0.5f, 2756.25f}, {FltTp, 2.0f, 2.0f},           {Quant, 5.0f / 7.0f, 5.0f / 7.0f},
        {Outpu, 3.0f, 3.0f},     {PbMde, 1.0f, 1.0f},
    };
    for (const Mapping& m : cases) {
        SCOPED_TRACE(std::to_string(m.param) + " at " + std::to_string(m.stored));
        const std::int32_t index = parameterIndex(7, m.param);
        EXPECT_NEAR(portValueOf(index, m.stored), m.port, std::abs(m.port) * 1e-5f + 1e-5f);
    }
}

// The cubic lengths and cutoffs keep few of a float's digits near 0 (an attack of 0.001 is 10.000008 ms): the
// port shows the same after the way there and back, and the stored value comes back whole from 0.05 up.
TEST(ParameterPorts, AValueComesBackFromItsPort) {
    for (int param = 0; param < kParamsPerSlot; ++param) {
        for (float stored = 0.001f; stored <= 1.0f; stored += 0.0371f) {
            const std::int32_t index = parameterIndex(30, static_cast<SlotParam>(param));
            const float port = portValueOf(index, stored);
            const float back = storedValueOf(index, port);
            EXPECT_NEAR(portValueOf(index, back), port, std::abs(port) * 2e-6f)
                << "parameter " << param << " at " << stored;
            if (stored >= 0.05f) {
                EXPECT_NEAR(back, stored, 1e-5f) << "parameter " << param << " at " << stored;
            }
        }
    }
    // The bottom of the Volume port and anything below it are silence.
    EXPECT_EQ(storedValueOf(Volum, kVolumeFloorDb), 0.0f);
    EXPECT_EQ(storedValueOf(Volum, -1000.0f), 0.0f);
}

TEST(ParameterPorts, PortsAgreeWithTheVst2HostsTexts) {
    for (int param = 0; param < kParamsPerSlot; ++param) {
        const std::int32_t index = parameterIndex(12, static_cast<SlotParam>(param));
        const ParameterPort port = parameterPort(index);
        char label[16];
        parameterLabel(index, label);
        const std::string unit = port.unit ? port.unit : "";
        const std::string expected = unit == "pc"   ? "%"
                                     : unit == "ms" ? "ms"
                                     : unit == "db" ? "dB"
                                     : unit == "hz" ? "Hz"
                                                    : "";
        EXPECT_EQ(expected, label) << "parameter " << param;
        if (!port.unit) {
            continue;
        }
        for (const float stored : {0.1f, 0.5f, 0.9f}) {
            char text[16];
            parameterDisplay(index, stored, text);
            // The texts have one decimal below 100 and none above.
            EXPECT_NEAR(std::strtod(text, nullptr), portValueOf(index, stored), 0.51)
                << "parameter " << param << " at " << stored << ": " << text;
        }
    }
}

TEST(ParameterPorts, RangesAndDefaultsAreTheStoredOnesInPortUnits) {
    const ParameterPort volume = parameterPort(Volum);
    EXPECT_EQ(volume.minimum, kVolumeFloorDb);
    EXPECT_EQ(volume.maximum, 0.0f);
    EXPECT_NEAR(volume.defaultValue, -6.0206f, 1e-4f);
    const ParameterPort cutoff = parameterPort(parameterIndex(47, Cutof));
    EXPECT_EQ(cutoff.minimum, 0.0f);
    EXPECT_EQ(cutoff.maximum, 22050.0f);
    EXPECT_EQ(cutoff.defaultValue, 22050.0f);
    EXPECT_EQ(std::string(cutoff.unit), "hz");
    const ParameterPort attack = parameterPort(Attac);
    EXPECT_EQ(attack.minimum, 10.0f);
    EXPECT_EQ(attack.maximum, 8010.0f);
    EXPECT_EQ(attack.defaultValue, 10.0f);
    const ParameterPort quantize = parameterPort(Quant);
    EXPECT_EQ(quantize.unit, nullptr);
    EXPECT_EQ(quantize.defaultValue, 5.0f / 7.0f);
    EXPECT_EQ(parameterPort(parameterIndex(47, Outpu)).name, "Slot 48 Output");
    EXPECT_EQ(parameterPort(parameterIndex(47, Outpu)).symbol, "slot48_output");
}

// The global switch after the slots: its own name and symbol, an off/on port carrying the stored value.
TEST(ParameterPorts, TheHostTempoSwitchIsAToggledPortAfterTheSlots) {
    const ParameterPort port = parameterPort(kHostTempoParameter);
    EXPECT_EQ(port.name, "Host tempo");
    EXPECT_EQ(port.symbol, "host_tempo");
    EXPECT_TRUE(port.toggled);
    EXPECT_FALSE(port.integer || port.enumeration);
    EXPECT_EQ(port.minimum, 0.0f);
    EXPECT_EQ(port.maximum, 1.0f);
    EXPECT_EQ(port.defaultValue, 0.0f);
    EXPECT_EQ(port.unit, nullptr);
    for (const float value : {0.0f, 1.0f}) {
        EXPECT_EQ(portValueOf(kHostTempoParameter, value), value);
        EXPECT_EQ(storedValueOf(kHostTempoParameter, value), value);
    }
    EXPECT_EQ(parameterPort(kHostParameterCount).symbol, "param721");
}

} // namespace
} // namespace kuvaro::lv2
