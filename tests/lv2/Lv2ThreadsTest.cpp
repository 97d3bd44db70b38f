// SPDX-License-Identifier: GPL-2.0-or-later
// The LV2 adapter on the threads a host uses, for the ThreadSanitizer run: blocks on an audio thread (MIDI,
// a moving transport, control ports), the host's worker doing the first resume's content work on a thread of
// its own, and saves on a third thread while blocks render, as LV2 allows.
#include "formats/lv2/Lv2Plugin.h"
#include "record/ProgramExtension.h"
#include "support/TempFolder.h"

#include <gtest/gtest.h>

#include <lv2/atom/forge.h>
#include <lv2/midi/midi.h>
#include <lv2/time/time.h>

#include <atomic>
#include <map>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace kuvaro::lv2 {
namespace {

// Acts as a small in-process LV2 host and drives one plug-in instance from three threads at once.
// The host supplies the URI map, the work scheduler and the state store as static callbacks that
// get their object back through the handle. The test connects the ports and activates before any
// thread starts; then an audio thread renders, a worker thread answers the counted requests, and
// the test's own thread saves. The audio thread's end, told through an atomic flag, stops the
// other two loops.
class ThreadedHost {
public:
    ThreadedHost() {
        std::string refusal;
        plugin = Lv2Plugin::create(48000.0, features, refusal);
        // Not a fatal assertion, since GoogleTest doesn't allow those in a constructor; the test
        // checks the pointer again before using it.
        EXPECT_NE(plugin, nullptr) << refusal;
    }

    static LV2_URID mapUri(LV2_URID_Map_Handle handle, const char* uri) {
        // Called on the creating thread only (instantiation); a host's map may lock.
        auto* self = static_cast<ThreadedHost*>(handle);
        const std::lock_guard<std::mutex> lock(self->mapLock);
        // emplace leaves a known URI alone, so asking twice gives the same number: the first URI
        // gets 1, the second 2, and the first again still 1. Numbering starts at 1 because LV2
        // reserves 0 as no URID.
        return self->uris.emplace(uri, static_cast<LV2_URID>(self->uris.size() + 1)).first->second;
    }
    // The audio thread asks, the worker thread picks it up: a count, as the plug-in sends one fixed message.
    static LV2_Worker_Status schedule(LV2_Worker_Schedule_Handle handle, std::uint32_t, const void*) {
        static_cast<ThreadedHost*>(handle)->scheduled.fetch_add(1);
        return LV2_WORKER_SUCCESS;
    }
    static LV2_State_Status store(LV2_State_Handle handle, std::uint32_t, const void* value, std::size_t size,
                                  std::uint32_t, std::uint32_t) {
        auto* saved = static_cast<std::vector<unsigned char>*>(handle);
        // Only the first non-empty property is kept, copied into the caller's vector; later ones
        // are accepted but dropped.
        if (saved->empty()) {
            const auto* bytes = static_cast<const unsigned char*>(value);
            saved->assign(bytes, bytes + size);
        }
        return LV2_STATE_SUCCESS;
    }

    std::mutex mapLock;
    std::map<std::string, LV2_URID> uris;
    LV2_URID_Map map{this, &ThreadedHost::mapUri};
    LV2_Worker_Schedule worker{this, &ThreadedHost::schedule};
    LV2_Feature mapFeature{LV2_URID__map, &map};
    LV2_Feature workerFeature{LV2_WORKER__schedule, &worker};
    const LV2_Feature* features[3] = {&mapFeature, &workerFeature, nullptr};
    std::atomic<int> scheduled{0};
    // Declared last so that it is destroyed first, while the map, the worker and the feature
    // structs it was given still exist.
    std::unique_ptr<Lv2Plugin> plugin;
};

TEST(Lv2ThreadsTest, BlocksWorkAndSavesOnTheirOwnThreads) {
    test::TempFolder content;
    // Declared before the host, so the plug-in is created under these settings and is gone before
    // they are.
    test::ScopedEnvironment folder("KUVARO_CONTENT_PATH", content.path().string());
    test::ScopedEnvironment display("DISPLAY");
    ThreadedHost host;
    ASSERT_NE(host.plugin, nullptr);
    Lv2Plugin& plugin = *host.plugin;

    std::vector<std::uint64_t> sequence(512);
    std::vector<std::vector<float>> outputs(kAudioPortCount, std::vector<float>(256));
    std::vector<float> controls(kControlPortCount, 0.0f);
    plugin.connectPort(kEventPort, sequence.data());
    for (std::uint32_t i = 0; i < kAudioPortCount; ++i) {
        plugin.connectPort(kFirstAudioPort + i, outputs[i].data());
    }
    for (std::uint32_t i = 0; i < kControlPortCount; ++i) {
        plugin.connectPort(kFirstControlPort + i, &controls[i]);
    }
    // Asking the host's own map gives the same numbers the plug-in gets for these URIs.
    const LV2_URID midi = ThreadedHost::mapUri(&host, LV2_MIDI__MidiEvent);
    const LV2_URID position = ThreadedHost::mapUri(&host, LV2_TIME__Position);
    const LV2_URID speed = ThreadedHost::mapUri(&host, LV2_TIME__speed);
    const LV2_URID frame = ThreadedHost::mapUri(&host, LV2_TIME__frame);
    plugin.activate();

    std::atomic<bool> rendering{true};
    std::thread audio([&] {
        for (int block = 0; block < 400; ++block) {
            LV2_Atom_Forge forge;
            // This maps the atom types through host.map, so mapUri runs on this thread too and
            // takes mapLock.
            lv2_atom_forge_init(&forge, &host.map);
            lv2_atom_forge_set_buffer(&forge, reinterpret_cast<std::uint8_t*>(sequence.data()),
                                      sequence.size() * 8);
            LV2_Atom_Forge_Frame events;
            lv2_atom_forge_sequence_head(&forge, &events, 0);
            LV2_Atom_Forge_Frame object;
            lv2_atom_forge_frame_time(&forge, 0);
            lv2_atom_forge_object(&forge, &object, 0, position);
            lv2_atom_forge_key(&forge, speed);
            lv2_atom_forge_float(&forge, 1.0f);
            lv2_atom_forge_key(&forge, frame);
            lv2_atom_forge_long(&forge, block * 256);
            lv2_atom_forge_pop(&forge, &object);
            // Even blocks send a note on and odd ones a note off, with keys from 36 to 83: block
            // 50 is a note on for key 36 + 2 = 38.
            const std::uint8_t note[3] = {static_cast<std::uint8_t>(block % 2 ? 0x80 : 0x90),
                                          static_cast<std::uint8_t>(36 + block % 48), 100};
            // The remainder keeps the event inside the 256-frame block (block 300 gives frame 44)
            // and never before the position at frame 0, so the sequence stays in time order.
            lv2_atom_forge_frame_time(&forge, block % 256);
            lv2_atom_forge_atom(&forge, 3, midi);
            lv2_atom_forge_write(&forge, note, 3);
            lv2_atom_forge_pop(&forge, &events);
            // Port memory is written between runs on the audio thread itself, so no other thread
            // of the test touches it meanwhile.
            controls[static_cast<std::size_t>(block % kControlPortCount)] = 0.5f;
            plugin.run(256);
        }
        rendering = false;
    });
    std::thread worker([&] {
        int done = 0;
        // The second condition serves a request still open when rendering ends: with one scheduled
        // and none done, the loop goes round once more.
        while (rendering || done < host.scheduled.load()) {
            if (done < host.scheduled.load()) {
                EXPECT_EQ(plugin.work(), LV2_WORKER_SUCCESS);
                ++done;
            }
            std::this_thread::yield();
        }
    });
    std::vector<std::size_t> sizes;
    while (rendering) {
        std::vector<unsigned char> saved;
        EXPECT_EQ(plugin.save(&ThreadedHost::store, &saved), LV2_STATE_SUCCESS);
        sizes.push_back(saved.size());
    }
    // Both threads must be finished before deactivate, which may not overlap a run.
    audio.join();
    worker.join();
    plugin.deactivate();

    EXPECT_EQ(host.scheduled.load(), 1) << "the resume's work was asked for once";
    // Without a single save during rendering, the size loop below would pass having checked
    // nothing.
    ASSERT_FALSE(sizes.empty());
    for (std::size_t size : sizes) {
        EXPECT_EQ(size, kChunkSize);
    }
}

} // namespace
} // namespace kuvaro::lv2
