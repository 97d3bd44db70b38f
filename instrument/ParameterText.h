// SPDX-License-Identifier: GPL-2.0-or-later
// The texts a host shows beside a parameter: its value as the engine reads it, and the unit of that text.
// Stored values are never changed for them. Pure functions: any thread.
#pragma once

#include <cstddef>
#include <cstdint>

namespace kuvaro {

// The most characters of a parameter's texts (value, unit, name), the NUL not counted: what VST 2 hosts make
// room for.
inline constexpr std::size_t kParameterTextLength = 8;

// The value of parameter index as text: Start and End in % of the sample, Attac and Relea as the segment's
// length in ms, Volum in dB of the sustain gain, Cutof in Hz, Reson in %, the menus and switches by name.
// Writes at most kParameterTextLength characters and the NUL; an index outside 0..719 gives the empty text.
void parameterDisplay(std::int32_t index, float value, char* text);

// The unit of parameterDisplay's text ("%", "ms", "dB", "Hz"), empty for names; same bounds.
void parameterLabel(std::int32_t index, char* text);

// The quantize menu's choice (0 "off", 1 "1 bar" .. 6 "1/32") that a stored Quant value selects.
int quantizeChoice(float value);

} // namespace kuvaro
