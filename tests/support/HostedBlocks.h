// SPDX-License-Identifier: GPL-2.0-or-later
// What the tests that load the built plug-in play through it: a note-on as a host sends it, and blocks of
// its eight outputs. Threads: the calling thread is the plug-in's audio thread for these calls.
#pragma once

#include "host/HostedPlugin.h"
#include "support/OneMidiEvent.h"

#include <cstdint>
#include <vector>

namespace kuvaro::test {

inline void sendNoteOn(const host::HostedPlugin& plugin, int note, int velocity) {
    OneMidiEvent event(0x90, note, velocity);
    plugin.dispatch(effProcessEvents, 0, 0, event.list());
}

// The plug-in's eight outputs, one block of `frames` each.
class OutputBlock {
public:
    explicit OutputBlock(int frames)
        : frames_(frames), buffers_(8, std::vector<float>(static_cast<std::size_t>(frames))) {
        for (std::size_t i = 0; i < 8; ++i) {
            pointers_[i] = buffers_[i].data();
        }
    }
    void render(const host::HostedPlugin& plugin) {
        plugin.effect()->processReplacing(plugin.effect(), nullptr, pointers_, frames_);
    }
    const std::vector<float>& output(int i) const { return buffers_[static_cast<std::size_t>(i)]; }

private:
    std::int32_t frames_;
    std::vector<std::vector<float>> buffers_;
    float* pointers_[8];
};

} // namespace kuvaro::test
