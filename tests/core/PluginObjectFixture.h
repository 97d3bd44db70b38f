// SPDX-License-Identifier: GPL-2.0-or-later
// The plug-in object created directly, with a host that only tells its version, and its settings and content
// folder pointed at a fresh temporary folder.
#pragma once

#include "formats/vst2/PlayerPlugin.h"
#include "support/QuietHost.h"
#include "support/TempFolder.h"

#include <gtest/gtest.h>

namespace kuvaro::test {

class PluginObjectTest : public ::testing::Test {
protected:
    TempFolder folder;
    ScopedEnvironment config{"XDG_CONFIG_HOME", folder.file("config")};
    ScopedEnvironment content{"KUVARO_CONTENT_PATH", folder.file("no-content")};
    PlayerPlugin plugin{quietHost};
};

} // namespace kuvaro::test
