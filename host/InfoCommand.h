// SPDX-License-Identifier: GPL-2.0-or-later
// Threads: CT, the host's main thread.
#pragma once

#include <iosfwd>
#include <string>

namespace kuvaro::host {

// `kuvaro-host info PLUGIN [--json]`: what the plug-in tells a host about itself. Returns the exit status.
int runInfo(const std::string& pluginPath, bool json, std::ostream& out, std::ostream& err);

} // namespace kuvaro::host
