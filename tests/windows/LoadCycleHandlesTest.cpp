// SPDX-License-Identifier: GPL-2.0-or-later
// A host that loads and unloads the DLL again and again (a rescan, projects opened and closed) must not lose
// a handle each time. The DLL's own threads library gives a thread it did not start a record (a duplicate of
// the thread's handle and an event) the first time that thread uses it, and an unloaded library never gives
// it back: nothing may reach it on the host's thread.
#include "host/HostCallback.h"
#include "host/HostedPlugin.h"
#include "host/PluginLibrary.h"
#include "support/TestLibrary.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <vector>
#include <windows.h>

namespace kuvaro::test {
namespace {

// The handles the process holds. Asked one by one, since the system's count of them is not there under
// wine: a handle value is a multiple of 4, and a process of this size holds far fewer than 16384.
int openHandles() {
    int count = 0;
    for (std::uintptr_t value = 4; value < 65536; value += 4) {
        DWORD flags = 0;
        count += GetHandleInformation(reinterpret_cast<HANDLE>(value), &flags) ? 1 : 0;
    }
    return count;
}

// What 100 cycles add to the process's handles.
template <class Cycle> int handlesAddedBy(Cycle cycle) {
    for (int i = 0; i < 3; ++i) {
        cycle(); // what the loader and the C library keep for good
    }
    const int before = openHandles();
    for (int i = 0; i < 100; ++i) {
        cycle();
    }
    return openHandles() - before;
}

TEST(LoadCycleHandles, HundredLoadsLeaveNoHandleBeyondWhatTheLoaderKeeps) {
    // The content the instances read as they resume (the run names the folder): a missing one would bring
    // the error box.
    const char* content = std::getenv("KUVARO_CONTENT_PATH");
    ASSERT_TRUE(content && *content);
    CreateDirectoryA(content, nullptr);
    ASSERT_TRUE(writeTestLibrary(content));
    // The loader's (and wine's) own share: a library with nothing in it loaded and unloaded.
    const int loader = handlesAddedBy([] {
        const HMODULE library = LoadLibraryA(KUVARO_EMPTY_LIBRARY_PATH);
        ASSERT_NE(library, nullptr);
        FreeLibrary(library);
    });
    const int loads = handlesAddedBy([] {
        host::PluginLibrary library;
        ASSERT_TRUE(library.load(KUVARO_PLUGIN_PATH)) << library.error();
    });
    // A host's life of an instance on this thread: created, opened, played a little, closed, unloaded.
    const int instances = handlesAddedBy([] {
        host::HostedPlugin plugin;
        ASSERT_TRUE(plugin.create(KUVARO_PLUGIN_PATH, host::hostCallback)) << plugin.error();
        plugin.open();
        plugin.setSampleRate(44100.0f);
        plugin.setBlockSize(256);
        plugin.resume();
        std::vector<std::vector<float>> buffers(8, std::vector<float>(256));
        float* outputs[8];
        for (int i = 0; i < 8; ++i) {
            outputs[i] = buffers[static_cast<std::size_t>(i)].data();
        }
        for (int block = 0; block < 4; ++block) {
            plugin.effect()->processReplacing(plugin.effect(), nullptr, outputs, 256);
        }
        plugin.suspend();
    });
    std::printf("100 cycles add %d handles (an empty library's: %d; loads alone: %d)\n", instances, loader,
                loads);
    EXPECT_EQ(loads - loader, 0) << "100 loads alone added " << loads << " handles, of an empty library "
                                 << loader;
    EXPECT_EQ(instances - loader, 0) << "100 cycles added " << instances << " handles, the loader alone "
                                     << loader;
}

} // namespace
} // namespace kuvaro::test
