// SPDX-License-Identifier: GPL-2.0-or-later
// The built plug-in, loaded and created the way a host does, with its settings and content folder pointed at
// a fresh temporary folder.
#pragma once

#include "host/HostCallback.h"
#include "host/HostedPlugin.h"
#include "support/TempFolder.h"

#include <gtest/gtest.h>
#include <string>

namespace kuvaro::test {

class PluginTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(plugin.create(KUVARO_PLUGIN_PATH, host::hostCallback)) << plugin.error();
        effect = plugin.effect();
    }

    float getParameter(std::int32_t index) const { return effect->getParameter(effect, index); }
    void setParameter(std::int32_t index, float value) const { effect->setParameter(effect, index, value); }
    const unsigned char* chunk(std::int32_t& size) const {
        void* data = nullptr;
        size = static_cast<std::int32_t>(plugin.dispatch(effGetChunk, 0, 0, &data));
        return static_cast<const unsigned char*>(data);
    }

    TempFolder folder;
    ScopedEnvironment config{"XDG_CONFIG_HOME", folder.file("config")};
    ScopedEnvironment content{"KUVARO_CONTENT_PATH", folder.file("no-content")};
    host::HostedPlugin plugin;
    AEffect* effect = nullptr;
};

} // namespace kuvaro::test
