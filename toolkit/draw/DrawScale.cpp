// SPDX-License-Identifier: GPL-2.0-or-later
#include "toolkit/draw/DrawScale.h"

#include <cstdlib>

namespace kuvaro {

DrawScale supportedScale(int percent, bool* adjusted) {
    int best = kScalePercents[0];
    for (int step : kScalePercents) {
        // Ties go to the larger step: text that is slightly too big stays readable.
        if (std::abs(step - percent) <= std::abs(best - percent)) {
            best = step;
        }
    }
    if (adjusted) {
        *adjusted = best != percent;
    }
    return DrawScale{best};
}

} // namespace kuvaro
