// SPDX-License-Identifier: GPL-2.0-or-later
// Voices rendered side by side in SIMD lanes against the one-voice kernels called in voice order: random
// scenes of 1..48 voices (mono and stereo, 44100 and 48000 Hz content, both directions, loops and one-shot
// endings, wrapped and equal Start and End, every filter mode, gliding gains, notes starting, stopping
// and stolen at ticks) at three host rates and four block sizes. Every output bit and the process-wide
// noise seed after every block must be the same for every lane width this processor runs.
#include "engine/EngineFixture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

namespace kuvaro::test {
namespace {

struct Random {
    std::uint32_t state;
    std::uint32_t next() {
        state = state * 1664525u + 1013904223u;
        return state >> 8;
    }
    int below(int n) { return static_cast<int>(next() % static_cast<std::uint32_t>(n)); }
    float unit() { return static_cast<float>(next() % 10001u) / 10000.0f; }
    bool chance(int percent) { return below(100) < percent; }
};

struct Scene {
    std::uint32_t seed;
    float hostRate;
    std::int32_t block;
    int slots;   // slots in play, from slot 0
    int density; // MIDI events per 1000 frames
    // Every slot a filtered stereo 44100 Hz sample whose filter type is its output pair: the lanes then
    // meet each output's voices in voice order and add straight into the outputs.
    bool orderly = false;
};

// Gives each slot in play a random sample and random parameters.
void setUpSlots(EngineFixture& fx, const Scene& scene) {
    Random r{scene.seed};
    for (int slot = 0; slot < scene.slots; ++slot) {
        const bool stereo = r.chance(50);
        const std::int32_t length = r.chance(20) ? 3 + r.below(40) : 200 + r.below(5000);
        fx.loadSlot(slot, SampleShape{length, stereo, r.chance(50) ? 44100 : 48000, r.next()});
        float start = r.unit();
        float end = r.unit();
        if (r.chance(15)) {
            end = start; // the whole sample as a loop from Start
        }
        fx.setParam(slot, Start, start);
        fx.setParam(slot, End, end);
        fx.setParam(slot, PbMde, r.chance(35) ? 1.0f : 0.0f);
        fx.setParam(slot, Rever, r.chance(40) ? 1.0f : 0.0f);
        fx.setParam(slot, FltAc, r.chance(65) ? 1.0f : 0.0f);
        fx.setParam(slot, FltTp, static_cast<float>(r.below(4)));
        fx.setParam(slot, FltSl, static_cast<float>(r.below(2)));
        fx.setParam(slot, Cutof, 0.05f + 0.95f * r.unit());
        fx.setParam(slot, Reson, r.unit());
        fx.setParam(slot, Attac, 0.3f * r.unit());
        fx.setParam(slot, Relea, 0.3f * r.unit());
        fx.setParam(slot, Volum, 0.6f + 0.4f * r.unit()); // loud enough to reach the filter's soft clip
        fx.setParam(slot, Outpu, static_cast<float>(r.below(4)));
        if (scene.orderly) {
            fx.loadSlot(slot, SampleShape{length, true, 44100, r.next()});
            fx.setParam(slot, FltAc, 1.0f);
            fx.setParam(slot, FltTp, static_cast<float>(slot % 4));
            fx.setParam(slot, FltSl, 0.0f);
            fx.setParam(slot, Outpu, static_cast<float>(slot % 4));
        }
    }
}

// One block's MIDI: notes on and off at random frames (so at random ticks), now and then a controller
// that moves the filters or the gains.
void addBlockEvents(MidiList& list, Random& r, const Scene& scene) {
    const std::int32_t expected = scene.block * scene.density;
    const int events = expected / 1000 + (r.below(1000) < expected % 1000 ? 1 : 0);
    for (int e = 0; e < events; ++e) {
        const std::int32_t at = r.below(scene.block);
        const int note = kFirstSlotNote + r.below(scene.slots);
        const int kind = r.below(10);
        if (kind < 6) {
            list.add(at, 0x90, note, 64 + r.below(64));
        } else if (kind < 9) {
            list.add(at, 0x80, note, 0);
        } else {
            const int controllers[] = {7, 11, 71, 72, 73, 74};
            list.add(at, 0xB0, controllers[r.below(6)], r.below(128));
        }
    }
}

void runScene(const Scene& scene, int lanes) {
    const std::string where = "scene " + std::to_string(scene.seed) + ", host " +
                              std::to_string(static_cast<int>(scene.hostRate)) + " Hz, blocks of " +
                              std::to_string(scene.block) + ", " + std::to_string(lanes) + " lanes";
    EngineFixture one;
    EngineFixture many;
    for (EngineFixture* fx : {&one, &many}) {
        fx->engine->setSampleRate(scene.hostRate);
        fx->engine->reset();
        setUpSlots(*fx, scene);
    }
    one.engine->setRenderLanes(1);
    many.engine->setRenderLanes(lanes);
    ASSERT_EQ(one.engine->renderLanes(), 1);
    ASSERT_EQ(many.engine->renderLanes(), lanes);

    Random r{scene.seed ^ 0x5a5a5a5au};
    const std::int32_t total = 4800;
    int mostVoices = 0;
    for (std::int32_t done = 0; done < total; done += scene.block) {
        MidiList list;
        addBlockEvents(list, r, scene);
        one.clearOutputs(scene.block);
        many.clearOutputs(scene.block);
        // Outputs start with what a host might leave in them, signed zeros included.
        for (int out = 0; out < 8; ++out) {
            for (std::int32_t i = 0; i < scene.block; ++i) {
                const float v = (i + out) % 7 == 0 ? -0.0f : 0.001f * static_cast<float>((i * 13 + out) % 5);
                one.outputs()[out][i] = v;
                many.outputs()[out][i] = v;
            }
        }
        const std::uint32_t before = noiseSeed.load();
        one.engine->processMidi(list.messages(), list.count());
        one.engine->process(one.outputs(), scene.block);
        const std::uint32_t afterOne = noiseSeed.load();
        noiseSeed.store(before);
        many.engine->processMidi(list.messages(), list.count());
        many.engine->process(many.outputs(), scene.block);
        ASSERT_EQ(noiseSeed.load(), afterOne) << where << ", block at " << done;
        for (int out = 0; out < 8; ++out) {
            ASSERT_EQ(std::memcmp(one.output(out).data(), many.output(out).data(),
                                  sizeof(float) * static_cast<std::size_t>(scene.block)),
                      0)
                << where << ", block at " << done << ", output " << out;
        }
        mostVoices = std::max(mostVoices, kVoiceCount - countVoices(*one.engine, VoiceState::Idle));
    }
    EXPECT_GE(mostVoices, std::min(scene.slots, 3)) << where << ": the scene plays several voices at once";
}

// Lane widths to compare with the one-voice kernels: every width this processor runs.
std::vector<int> laneWidths() {
    std::vector<int> widths;
    for (int w : {4, 8}) {
        if (w <= EngineFixture().engine->renderLanes()) {
            widths.push_back(w);
        }
    }
    return widths;
}

TEST(LaneEquality, RandomScenesMatchTheOneVoiceKernelsBitForBit) {
    const std::vector<int> widths = laneWidths();
    ASSERT_FALSE(widths.empty()) << "SSE2 is the baseline of every x86 target";
    const float rates[] = {44100.0f, 48000.0f, 96000.0f};
    const std::int32_t blocks[] = {1, 32, 512, 4096};
    std::uint32_t seed = 1;
    for (const float rate : rates) {
        for (const std::int32_t block : blocks) {
            // A crowded scene (more notes than voices, so voices are stolen), a sparse one and an orderly
            // one.
            for (const Scene scene : {Scene{seed, rate, block, 48, 40},
                                      Scene{seed + 1, rate, block, 1 + static_cast<int>(seed % 9), 4},
                                      Scene{seed + 2, rate, block, 24, 60, true}}) {
                for (const int w : widths) {
                    runScene(scene, w);
                    if (testing::Test::HasFatalFailure()) {
                        return;
                    }
                }
            }
            seed += 3;
        }
    }
}

} // namespace
} // namespace kuvaro::test
