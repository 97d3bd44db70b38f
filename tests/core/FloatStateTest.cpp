// SPDX-License-Identifier: GPL-2.0-or-later
// The host's floating-point modes belong to the host: every audio call of the built plug-in leaves the SSE
// and x87 registers of the calling thread exactly as it found them, however unusual they were. Built for
// Linux and for Windows (run under wine), where the C library's own save and restore fell short.
#include "host/HostCallback.h"
#include "host/HostedPlugin.h"
#include "support/FloatRegisters.h"
#include "support/OneMidiEvent.h"

#include <gtest/gtest.h>

#include <functional>
#include <vector>

namespace kuvaro::test {
namespace {

constexpr int kFrames = 256;

struct Bench {
    host::HostedPlugin plugin;
    std::vector<std::vector<float>> buffers = std::vector<std::vector<float>>(8, std::vector<float>(kFrames));
    float* outputs[8];
    test::OneMidiEvent note{0x90, 60, 100, 17};

    Bench() {
        for (int i = 0; i < 8; ++i) {
            outputs[i] = buffers[static_cast<std::size_t>(i)].data();
        }
    }
};

TEST(FloatState, EveryAudioCallLeavesTheHostsRegistersAsTheyWere) {
    if (!kHaveFloatRegisters) {
        GTEST_SKIP() << "no x86 floating-point registers on this machine";
    }
    Bench bench;
    ASSERT_TRUE(bench.plugin.create(KUVARO_PLUGIN_PATH, host::hostCallback)) << bench.plugin.error();
    AEffect* effect = bench.plugin.effect();
    bench.plugin.open();
    bench.plugin.setSampleRate(44100.0f);
    bench.plugin.setBlockSize(kFrames);

    const struct {
        const char* name;
        std::function<void()> call;
    } calls[] = {
        {"processEvents", [&] { bench.plugin.dispatch(effProcessEvents, 0, 0, bench.note.list()); }},
        {"processReplacing", [&] { effect->processReplacing(effect, nullptr, bench.outputs, kFrames); }},
        {"process", [&] { effect->process(effect, nullptr, bench.outputs, kFrames); }},
        {"one-frame processReplacing", [&] { effect->processReplacing(effect, nullptr, bench.outputs, 1); }},
    };
    const FloatRegisters normal = readFloatRegisters();
    const FloatRegisters host = unusualHostRegisters();
    // Twice through: the first block of a plug-in may take other paths than the later ones.
    for (int round = 0; round < 2; ++round) {
        for (const auto& [name, call] : calls) {
            writeFloatRegisters(host);
            ASSERT_EQ(readFloatRegisters(), host) << "the test could not set the host's modes";
            call();
            const FloatRegisters after = readFloatRegisters();
            writeFloatRegisters(normal);
            EXPECT_EQ(after.mxcsr, host.mxcsr) << name << std::hex << ": MXCSR 0x" << after.mxcsr;
            EXPECT_EQ(after.x87Control, host.x87Control)
                << name << std::hex << ": x87 control word 0x" << after.x87Control;
            EXPECT_EQ(after.x87Flags, host.x87Flags)
                << name << std::hex << ": x87 flags 0x" << after.x87Flags;
        }
    }
    // And with the host's everyday modes, nothing the block raised is left behind.
    writeFloatRegisters(normal);
    effect->processReplacing(effect, nullptr, bench.outputs, kFrames);
    const FloatRegisters after = readFloatRegisters();
    writeFloatRegisters(normal);
    EXPECT_EQ(after, normal);
}

} // namespace
} // namespace kuvaro::test
