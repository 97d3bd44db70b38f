// SPDX-License-Identifier: GPL-2.0-or-later
// What the plug-in tells its host when its state changes without the host asking: after a restored chunk,
// on the thread that restored it, and never from the audio thread.
#include "RecordingHost.h"
#include "host/HostedPlugin.h"
#include "support/OneMidiEvent.h"
#include "support/TempFolder.h"

#include <cstring>
#include <gtest/gtest.h>
#include <thread>
#include <vector>

namespace kuvaro::test {
namespace {

class PluginNotificationTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(plugin.create(KUVARO_PLUGIN_PATH, RecordingHost::callback)) << plugin.error();
        effect = plugin.effect();
    }

    std::vector<unsigned char> chunk() const {
        void* data = nullptr;
        const auto size = static_cast<std::size_t>(plugin.dispatch(effGetChunk, 0, 0, &data));
        const auto* bytes = static_cast<const unsigned char*>(data);
        return {bytes, bytes + size};
    }

    static void setValue(std::vector<unsigned char>& bytes, int index, float value) {
        std::memcpy(bytes.data() + 32 + 4 * index, &value, sizeof value);
    }

    TempFolder folder;
    ScopedEnvironment config{"XDG_CONFIG_HOME", folder.file("config")};
    ScopedEnvironment content{"KUVARO_CONTENT_PATH", folder.file("no-content")};
    RecordingHost host;
    host::HostedPlugin plugin;
    AEffect* effect = nullptr;
};

TEST_F(PluginNotificationTest, RestoredChunkIsReportedOnTheRestoringThread) {
    std::vector<unsigned char> state = chunk();
    setValue(state, 5, 1.0f);    // 01:PbMde
    setValue(state, 14, 2.0f);   // 01:Outpu
    setValue(state, 700, 0.25f); // 47:Cutof
    setValue(state, 3, 0.8f);    // unchanged
    ASSERT_EQ(state.size(), 4064u + 16u);
    state[4064 + 12] = 1; // the extension's flags: Host tempo on
    host.clear();

    // A host restores sessions on a thread of its own.
    std::thread::id restorer;
    std::thread loader([&] {
        restorer = std::this_thread::get_id();
        EXPECT_EQ(plugin.dispatch(effSetChunk, 0, static_cast<VstIntPtr>(state.size()), state.data()), 4080);
    });
    loader.join();

    const std::vector<HostCall> updates = host.calls(audioMasterUpdateDisplay);
    ASSERT_EQ(updates.size(), 1u);
    EXPECT_EQ(updates[0].thread, restorer);
    const std::vector<HostCall> automated = host.calls(audioMasterAutomate);
    const struct {
        int index;
        float value;
    } changed[] = {{5, 1.0f}, {14, 2.0f}, {700, 0.25f}, {720, 1.0f}};
    ASSERT_EQ(automated.size(), std::size(changed));
    for (std::size_t i = 0; i < automated.size(); ++i) {
        EXPECT_EQ(automated[i].index, changed[i].index);
        EXPECT_EQ(automated[i].value, changed[i].value);
        EXPECT_EQ(automated[i].thread, restorer);
        EXPECT_EQ(effect->getParameter(effect, changed[i].index), changed[i].value);
    }

    // The same state again changes no value: the display is updated, nothing is reported as automation.
    host.clear();
    EXPECT_EQ(plugin.dispatch(effSetChunk, 0, static_cast<VstIntPtr>(state.size()), state.data()), 4080);
    EXPECT_EQ(host.calls(audioMasterUpdateDisplay).size(), 1u);
    EXPECT_TRUE(host.calls(audioMasterAutomate).empty());
}

TEST_F(PluginNotificationTest, MidiProgramChangeMakesNoHostCallFromTheAudioThread) {
    plugin.setSampleRate(44100.0f);
    plugin.setBlockSize(256);
    plugin.resume();
    effect->setParameter(effect, 30, 0.125f);
    host.clear();

    std::thread audio([&] {
        OneMidiEvent programChange(0xC0, 0, 0);
        std::vector<std::vector<float>> buffers(8, std::vector<float>(256));
        float* outputs[8];
        for (int i = 0; i < 8; ++i) {
            outputs[i] = buffers[i].data();
        }
        plugin.dispatch(effProcessEvents, 0, 0, programChange.list());
        effect->processReplacing(effect, nullptr, outputs, 256);
    });
    audio.join();

    // The block's one question for the host's time is the only call.
    const std::vector<HostCall> calls = host.all();
    ASSERT_EQ(calls.size(), 1u);
    EXPECT_EQ(calls[0].opcode, audioMasterGetTime);
    EXPECT_EQ(effect->getParameter(effect, 30), 0.125f); // the program came back as it was
}

} // namespace
} // namespace kuvaro::test
