// SPDX-License-Identifier: GPL-2.0-or-later
// The built plug-in's trace as a host's log sees it: nothing unless KUVARO_TRACE is set, and nothing written
// from an audio thread.
#include "host/HostCallback.h"
#include "host/HostedPlugin.h"
#include "support/StderrCapture.h"
#include "support/TempFolder.h"

#include <algorithm>
#include <cstring>
#include <gtest/gtest.h>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

namespace kuvaro::test {
namespace {

class PluginTraceTest : public ::testing::Test {
protected:
    // A host's session: create, set up, resume, a block, a restored state, and close.
    void runSession(host::HostedPlugin& plugin) {
        ASSERT_TRUE(plugin.create(KUVARO_PLUGIN_PATH, host::hostCallback)) << plugin.error();
        plugin.setSampleRate(48000.0f);
        plugin.resume();
        render(plugin);
        std::vector<unsigned char> state(4064);
        void* data = nullptr;
        plugin.dispatch(effGetChunk, 0, 0, &data);
        std::memcpy(state.data(), data, state.size());
        plugin.dispatch(effSetChunk, 0, static_cast<VstIntPtr>(state.size()), state.data());
        plugin.suspend();
        plugin.destroy();
    }

    static void render(const host::HostedPlugin& plugin) {
        std::vector<std::vector<float>> buffers(8, std::vector<float>(64));
        float* outputs[8];
        for (int i = 0; i < 8; ++i) {
            outputs[i] = buffers[i].data();
        }
        plugin.effect()->processReplacing(plugin.effect(), nullptr, outputs, 64);
    }

    TempFolder folder;
    ScopedEnvironment config{"XDG_CONFIG_HOME", folder.file("config")};
    ScopedEnvironment content{"KUVARO_CONTENT_PATH", folder.file("no-content")};
};

TEST_F(PluginTraceTest, HostLogStaysQuietWithoutKuvaroTrace) {
    {
        ScopedEnvironment unset("KUVARO_TRACE");
        StderrCapture capture(folder.file("quiet"));
        host::HostedPlugin plugin;
        runSession(plugin);
        EXPECT_EQ(capture.written(), "");
    }
    ScopedEnvironment wanted("KUVARO_TRACE", "1");
    StderrCapture capture(folder.file("traced"));
    host::HostedPlugin plugin;
    runSession(plugin);
    const std::string log = capture.written();
    for (const char* line :
         {"OS::OS()\n", "OS::setSampleRate(48000.000000)\n", "OS::resume()\n", "OS::~OS()\n"}) {
        EXPECT_NE(log.find(line), std::string::npos) << line << " in\n" << log;
    }
}

TEST_F(PluginTraceTest, ResumeOnTheAudioThreadWritesNothingAndItsMessageComesOnTheHostsThread) {
    ScopedEnvironment wanted("KUVARO_TRACE", "1");
    StderrCapture capture(folder.file("stderr"));
    host::HostedPlugin plugin;
    ASSERT_TRUE(plugin.create(KUVARO_PLUGIN_PATH, host::hostCallback)) << plugin.error();

    // This host resumes on its audio thread, and the content is missing: nothing is written there, and the
    // message of two lines comes with the host's next call on its own thread.
    std::thread audio([&] {
        render(plugin);
        const std::size_t before = capture.written().size();
        plugin.resume();
        render(plugin);
        EXPECT_EQ(capture.written().size(), before);
    });
    audio.join();
    plugin.dispatch(effGetProgram, 0, 0, nullptr);
    plugin.destroy();

    std::istringstream log(capture.written());
    std::vector<std::string> messages;
    for (std::string line; std::getline(log, line);) {
        const std::size_t close = line.find("] ");
        ASSERT_TRUE(line.front() == '[' && close != std::string::npos)
            << "a line without its time stamp: " << line;
        messages.push_back(line.substr(close + 2));
    }
    const auto has = [&](const std::string& message) {
        return std::find(messages.begin(), messages.end(), message) != messages.end();
    };
    EXPECT_TRUE(has("showError: KUVARO critical error: Couldn't locate KUVARO-DEMO.ZBK-file!"));
    EXPECT_TRUE(has("Please locate the file manually."));
    EXPECT_TRUE(has("OS::~OS()"));
}

} // namespace
} // namespace kuvaro::test
