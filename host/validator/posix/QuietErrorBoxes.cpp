// SPDX-License-Identifier: GPL-2.0-or-later
#include "host/validator/QuietErrorBoxes.h"

#include "host/Environment.h"

namespace kuvaro::host {

// The plug-in's box needs a display to come up: without one it only writes its trace line.
bool withoutErrorBoxes(const std::function<void()>& part) {
    EnvironmentOverride environment;
    environment.set("DISPLAY", nullptr);
    environment.set("WAYLAND_DISPLAY", nullptr);
    part();
    return true;
}

} // namespace kuvaro::host
