// SPDX-License-Identifier: GPL-2.0-or-later
// Runs a part of a check in which the plug-in shows its error box (the content file missing), where that box
// cannot come up and wait for a user: a validator must never wait for someone to click. CT, in a check's
// own process.
#pragma once

#include <functional>

namespace kuvaro::host {

// Runs `part` with the plug-in's error boxes kept from the screen and returns true; returns false without
// running it where this platform cannot keep them away (a Windows message box always waits for its click).
bool withoutErrorBoxes(const std::function<void()>& part);

} // namespace kuvaro::host
