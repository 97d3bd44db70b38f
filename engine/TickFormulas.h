// SPDX-License-Identifier: GPL-2.0-or-later
// The control tick's formulas, in one place for the engine and for the texts a host shows of the values.
// Pure functions: any thread.
#pragma once

#include "engine/ParameterRange.h"

namespace kuvaro {

// Length of an attack or release segment in control ticks (1 ms each): 10 to 8010, cubic in the parameter;
// the controller scale can only shorten it. The envelope steps by its reciprocal every tick.
inline float segmentTicks(float parameter, float controller) {
    const float p = clampedTo(parameter, 0.0f, 1.0f);
    return p * p * p * controller * 8000.0f + 10.0f;
}

// The gain curve of an envelope level, level / (4 - 3 level): 0 to 0, 0.5 to 0.2, 1 to 1.
inline float gainCurve(float level) {
    return 1.0f + 4.0f * (level - 1.0f) / (3.0f * (1.0f - level) + 1.0f);
}

// Cutoff in Hz of a cutoff value already scaled by its controller; the filter bounds it to 0..22050.
inline float cutoffHz(float scaledCutoff) {
    return scaledCutoff * scaledCutoff * scaledCutoff * 22050.0f;
}

} // namespace kuvaro
