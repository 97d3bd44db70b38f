// SPDX-License-Identifier: GPL-2.0-or-later
// 100 load/open/close/unload cycles, as hosts that rescan or that open and close projects do: no thread, file
// handle or memory may be left behind.
#include "host/validator/PluginRig.h"
#include "host/validator/ValidatorModules.h"

#include <dirent.h>
#include <fstream>
#include <malloc.h>

#if defined(__SANITIZE_ADDRESS__)
#define KUVARO_HOST_ASAN 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define KUVARO_HOST_ASAN 1
#endif
#endif

namespace kuvaro::host {
namespace {

int countEntries(const char* folder) {
    int count = 0;
    if (DIR* dir = ::opendir(folder)) {
        while (const dirent* entry = ::readdir(dir)) {
            count += entry->d_name[0] != '.' ? 1 : 0;
        }
        ::closedir(dir);
    }
    return count;
}

struct Resources {
    int threads = 0;
    int files = 0;
    long long heapBytes = 0;
};

Resources measure() {
    Resources now;
    now.threads = countEntries("/proc/self/task");
    now.files = countEntries("/proc/self/fd");
    now.heapBytes = static_cast<long long>(::mallinfo2().uordblks);
    return now;
}

bool stillMapped(const std::string& path) {
    std::ifstream maps("/proc/self/maps");
    const std::string name = path.substr(path.find_last_of('/') + 1);
    for (std::string line; std::getline(maps, line);) {
        if (line.find(name) != std::string::npos) {
            return true;
        }
    }
    return false;
}

void cycle(const ValidatorContext& context, int index) {
    PluginRig rig;
    if (!rig.create(context.options.pluginPath)) {
        return;
    }
    rig.plugin().open();
    // Every tenth cycle also plays, so that what resume and rendering set up is torn down as well.
    if (index % 10 == 0) {
        rig.setSampleRate(44100.0f);
        rig.resume();
        rig.noteOn(context.notesToPlay().front());
        rig.renderBlocks(4, 512);
        rig.suspend();
    }
}

} // namespace

void runLoadCycleChecks(ValidatorContext& context) {
    CheckReporter& report = *context.report;
    report.begin("loadcycles.leaks");
    // The first cycles set up what the process keeps for good (the loader's and the C library's own tables).
    for (int i = 0; i < 3; ++i) {
        cycle(context, i);
    }
    const Resources before = measure();
    constexpr int kCycles = 100;
    for (int i = 0; i < kCycles; ++i) {
        cycle(context, i);
    }
    const Resources after = measure();
    const bool mapped = stillMapped(context.options.pluginPath);

    std::string problems;
    const auto add = [&problems](const std::string& text) {
        problems += (problems.empty() ? "" : "; ") + text;
    };
    if (after.threads != before.threads) {
        add(std::to_string(after.threads - before.threads) + " threads left running");
    }
    if (after.files != before.files) {
        add(std::to_string(after.files - before.files) + " file handles left open");
    }
#if defined(KUVARO_HOST_ASAN)
    const std::string memory = "memory left to the leak checker at exit";
#else
    // A little growth is the allocator's own bookkeeping; a leaking instance grows this by kilobytes a cycle.
    const long long grown = after.heapBytes - before.heapBytes;
    if (grown > 64 * 1024) {
        add(std::to_string(grown / 1024) + " KiB of heap not given back");
    }
    const std::string memory = "heap " + std::to_string(grown / 1024) + " KiB";
#endif
    const std::string figures =
        std::to_string(kCycles) + " cycles: threads " + std::to_string(before.threads) + " -> " +
        std::to_string(after.threads) + ", file handles " + std::to_string(before.files) + " -> " +
        std::to_string(after.files) + ", " + memory +
        (mapped ? "; the library stays mapped after dlclose" : "; the library unloads");
    report.verdict("loadcycles.leaks", problems.empty(),
                   problems.empty() ? figures : problems + " (" + figures + ")");
}

} // namespace kuvaro::host
