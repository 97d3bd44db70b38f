// SPDX-License-Identifier: GPL-2.0-or-later
#include "engine/ControllerScales.h"

#include <initializer_list>

namespace kuvaro {

// Writes 1.0, the value a controller at 127 gives, through a list of array pointers, so a further
// scale must join that list.
void ControllerScales::resetAll() {
    for (float* scale : {ccVolume, ccExpression, ccResonance, ccRelease, ccAttack, ccCutoff}) {
        for (int channel = 0; channel < kControllerChannels; ++channel) {
            scale[channel] = 1.0f;
        }
    }
}

} // namespace kuvaro
