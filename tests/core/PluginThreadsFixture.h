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

// The list as a host's event list, through the plug-in's processEvents.
inline void sendMidi(OS& plugin, MidiList& list) {
    std::vector<VstMidiEvent> events(static_cast<std::size_t>(list.count()));
    std::vector<VstIntPtr> storage(2 + events.size(), 0); // a VstEvents header, then the event pointers
    auto* host = reinterpret_cast<VstEvents*>(storage.data());
    host->numEvents = list.count();
    for (std::size_t i = 0; i < events.size(); ++i) {
        const MidiMessage& message = list.messages()[i];
        events[i].type = kVstMidiType;
        events[i].byteSize = sizeof(VstMidiEvent);
        events[i].deltaFrames = message.frame;
        for (int b = 0; b < 3; ++b) {
            events[i].midiData[b] = static_cast<char>(message.bytes[b]);
        }
        host->events[i] = reinterpret_cast<VstEvent*>(&events[i]);
    }
    plugin.processEvents(host);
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
