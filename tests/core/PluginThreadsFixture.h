// SPDX-License-Identifier: GPL-2.0-or-later
// The plug-in object driven from several threads the way hosts drive it, over the one-sample test library:
// created on the test's own thread (the creating thread), with blocks and MIDI for an audio thread.
#pragma once

#include "PluginObjectFixture.h"
#include "engine/EngineFixture.h"
#include "support/TestLibrary.h"

#include <gtest/gtest.h>
#include <vector>

namespace kuvaro::test {

// Eight output buffers of one block for whichever thread renders.
class Blocks {
public:
    static constexpr std::int32_t kFrames = 64;

    Blocks() : buffers_(8, std::vector<float>(kFrames)) {
        for (int i = 0; i < 8; ++i) {
            pointers_[i] = buffers_[static_cast<std::size_t>(i)].data();
        }
    }

    // One replacing block; true when any output is not silent.
    bool render(OS& plugin) {
        plugin.processReplacing(nullptr, pointers_, kFrames);
        for (const auto& buffer : buffers_) {
            for (const float value : buffer) {
                if (value != 0.0f) {
                    return true;
                }
            }
        }
        return false;
    }

private:
    std::vector<std::vector<float>> buffers_;
    float* pointers_[8]{};
};

inline void sendMidi(OS& plugin, MidiList& list) {
    plugin.processEvents(const_cast<VstEvents*>(list.events()));
    list.clear();
}

class PluginThreads : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(writeTestLibrary(folder.path().string())); }

    TempFolder folder;
    ScopedEnvironment config{"XDG_CONFIG_HOME", folder.file("config")};
    ScopedEnvironment content{"KUVARO_CONTENT_PATH", folder.path().string() + "/"};
    ScopedEnvironment noDisplay{"DISPLAY", ""};
    ScopedEnvironment noWayland{"WAYLAND_DISPLAY", ""};
};

} // namespace kuvaro::test
