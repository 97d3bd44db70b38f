// SPDX-License-Identifier: GPL-2.0-or-later
// The controls of a frame by tag, for the code that drives an editor from outside it (tests, benchmarks,
// the pictures tool). Threads: the editor's thread (CT), as the frame's other operations.
#pragma once

#include "toolkit/CControl.h"
#include "toolkit/CFrame.h"

namespace kuvaro {

// The n-th attached control of the frame with this tag, or null.
inline CControl* findControl(const CFrame& frame, int tag, int n = 0) {
    for (int i = 0; i < frame.getNbViews(); ++i) {
        auto* control = dynamic_cast<CControl*>(frame.getView(i));
        if (control && control->getTag() == tag && n-- == 0) {
            return control;
        }
    }
    return nullptr;
}

} // namespace kuvaro
