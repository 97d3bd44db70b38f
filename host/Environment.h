// SPDX-License-Identifier: GPL-2.0-or-later
// Setting the host process's environment, which the plug-in it loads reads (its content folder, the display).
// CT: not while another thread reads the environment.
#pragma once

#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace kuvaro::host {

// Sets `name` to `value`; a null value removes it.
void setEnvironment(const char* name, const char* value);

// Sets variables for a scope and puts the old values back when it ends, the last set first.
class EnvironmentOverride {
public:
    EnvironmentOverride() = default;
    EnvironmentOverride(const EnvironmentOverride&) = delete;
    EnvironmentOverride& operator=(const EnvironmentOverride&) = delete;
    ~EnvironmentOverride();

    void set(const char* name, const char* value);

private:
    std::vector<std::pair<std::string, std::optional<std::string>>> saved_;
};

} // namespace kuvaro::host
