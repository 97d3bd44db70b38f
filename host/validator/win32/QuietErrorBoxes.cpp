// SPDX-License-Identifier: GPL-2.0-or-later
#include "host/validator/QuietErrorBoxes.h"

namespace kuvaro::host {

// A message box waits for its click whatever the host does, so the part is left out.
bool withoutErrorBoxes(const std::function<void()>&) {
    return false;
}

} // namespace kuvaro::host
