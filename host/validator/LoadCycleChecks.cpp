// SPDX-License-Identifier: GPL-2.0-or-later
// 100 load/open/close/unload cycles, as hosts that rescan or that open and close projects do: no thread, file
// handle or memory may be left behind.
#include "host/validator/PluginRig.h"
#include "host/validator/ProcessResources.h"
#include "host/validator/ValidatorModules.h"

#if defined(__SANITIZE_ADDRESS__)
#define KUVARO_HOST_ASAN 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define KUVARO_HOST_ASAN 1
#endif
#endif

namespace kuvaro::host {
namespace {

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
    const ProcessResources before = measureProcessResources();
    constexpr int kCycles = 100;
    for (int i = 0; i < kCycles; ++i) {
        cycle(context, i);
    }
    const ProcessResources after = measureProcessResources();
    const bool mapped = libraryStillMapped(context.options.pluginPath);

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
        (mapped ? "; the library stays mapped after it is unloaded" : "; the library unloads");
    report.verdict("loadcycles.leaks", problems.empty(),
                   problems.empty() ? figures : problems + " (" + figures + ")");
}

} // namespace kuvaro::host
