// SPDX-License-Identifier: GPL-2.0-or-later
#include "host/validator/QuietErrorBoxes.h"

#include "host/Environment.h"

#include <cstdlib>
#include <string>

namespace kuvaro::host {

// The plug-in's box needs a display to come up: without one it only writes its trace line.
bool withoutErrorBoxes(const std::function<void()>& part) {
    const char* names[] = {"DISPLAY", "WAYLAND_DISPLAY"};
    std::string kept[2];
    bool had[2] = {};
    for (int i = 0; i < 2; ++i) {
        if (const char* value = std::getenv(names[i])) {
            had[i] = true;
            kept[i] = value;
        }
        setEnvironment(names[i], nullptr);
    }
    part();
    for (int i = 0; i < 2; ++i) {
        setEnvironment(names[i], had[i] ? kept[i].c_str() : nullptr);
    }
    return true;
}

} // namespace kuvaro::host
