// SPDX-License-Identifier: GPL-2.0-or-later
#include "host/Environment.h"

#include <cstdlib>

namespace kuvaro::host {

// Each change first records the variable's earlier value, so setting one twice still unwinds to
// the original.
void EnvironmentOverride::set(const char* name, const char* value) {
    const char* old = std::getenv(name);
    // Copied before the change, which may invalidate getenv's pointer; nullopt means the variable
    // was unset.
    saved_.push_back({name, old ? std::optional<std::string>(old) : std::nullopt});
    setEnvironment(name, value);
}

EnvironmentOverride::~EnvironmentOverride() {
    for (auto it = saved_.rbegin(); it != saved_.rend(); ++it) {
        setEnvironment(it->first.c_str(), it->second ? it->second->c_str() : nullptr);
    }
}

} // namespace kuvaro::host
