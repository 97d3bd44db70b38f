// SPDX-License-Identifier: GPL-2.0-or-later
// How each parameter appears as an LV2 control port: its symbol, readable name, range, default, unit and
// the switches' and menus' properties, from the parameter table, and the mapping between a port's value
// and the value the program stores. A port shows a value in the unit of the VST 2 host's text for it: Start,
// End and Resonance in %, Attack and Release as the segment's length in ms, Volume in dB of the sustain gain,
// Cutoff in Hz; the switches and menus carry the stored value itself.
//
// Threads: parameterPort CT (it builds texts); the value mappings any thread, the audio thread included.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace kuvaro::lv2 {

struct ScalePoint {
    float value;
    std::string label;
};

struct ParameterPort {
    std::string symbol; // "slot01_start"
    std::string name;   // "Slot 01 Start"
    float minimum = 0.0f;
    float maximum = 1.0f;
    float defaultValue = 0.0f;
    const char* unit = nullptr; // the units: ontology's local name ("pc"), null for none
    bool toggled = false;
    bool integer = false;
    bool enumeration = false;
    std::vector<ScalePoint> scalePoints;
};

// The Volume port's bottom, which stands for silence (the stored 0, minus infinity dB).
inline constexpr float kVolumeFloorDb = -80.0f;

// The port of parameter index (0 .. kHostParameterCount - 1).
ParameterPort parameterPort(std::int32_t index);

// A port's value for a stored value (a stored value outside 0..1 shows as its end of the range where the
// unit is not %), and the stored value for a port's value.
float portValueOf(std::int32_t index, float stored);
float storedValueOf(std::int32_t index, float port);

} // namespace kuvaro::lv2
