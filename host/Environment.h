// SPDX-License-Identifier: GPL-2.0-or-later
// Setting the host process's environment, which the plug-in it loads reads (its content folder, the display).
// CT: not while another thread reads the environment.
#pragma once

namespace kuvaro::host {

// Sets `name` to `value`; a null value removes it.
void setEnvironment(const char* name, const char* value);

} // namespace kuvaro::host
