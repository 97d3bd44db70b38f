// SPDX-License-Identifier: GPL-2.0-or-later
// The editor's keys from a user-interface thread while the audio thread renders blocks, with the editor
// reading the published voice state and guarded voice stops in between. Run under ThreadSanitizer too.
#include "engine/EngineFixture.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <thread>

namespace kuvaro::test {
namespace {

TEST(KeyboardThread, NotesFromTheEditorThreadReachTheVoices) {
    EngineFixture fx;
    for (int slot = 24; slot < 48; ++slot) {
        fx.loadSlot(slot, SampleShape{500, slot % 2 == 0, 48000, static_cast<std::uint32_t>(slot)});
        fx.setParam(slot, FltAc, slot % 3 == 0 ? 1.0f : 0.0f);
    }
    fx.engine->setEditorOpen(true);
    fx.clearOutputs(64);

    std::atomic<bool> done{false};
    std::atomic<int> blocks{0};
    std::thread editor([&] {
        long seen = 0;
        for (int i = 0; i < 600; ++i) {
            const int note = 60 + i % 24;
            fx.engine->keyboardNote(note, 1.0f);
            for (int v = 0; v < kVoiceCount; ++v) {
                const VoiceView view = fx.engine->voiceView(v);
                seen += view.held ? view.note : 0;
            }
            seen += fx.engine->lastPlayedNote() + fx.engine->markerRevision();
            fx.engine->keyboardNote(note, 0.0f);
            if (i % 50 == 49) {
                AudioGuardScope scope(fx.guard);
                fx.engine->stopHeldSlotVoices(note - kFirstSlotNote);
            }
            // Let a block or so pass now and then so the ring never fills.
            const int target = blocks.load() + 1;
            while (i % 8 == 7 && blocks.load() < target) {
                std::this_thread::yield();
            }
        }
        EXPECT_GE(seen, 0);
        done = true;
    });
    while (!done.load()) {
        fx.engine->process(fx.outputs(), 64);
        blocks.fetch_add(1);
    }
    editor.join();
    fx.engine->process(fx.outputs(), 64);

    for (int v = 0; v < kVoiceCount; ++v) {
        EXPECT_FALSE(fx.engine->voices()[v].held) << "every press was followed by its release, voice " << v;
    }
    EXPECT_EQ(fx.engine->queue().count(), 0);
    EXPECT_GE(fx.engine->lastPlayedNote(), 60);
    EXPECT_GT(blocks.load(), 75);
}

} // namespace
} // namespace kuvaro::test
