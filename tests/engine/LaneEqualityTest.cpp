// SPDX-License-Identifier: GPL-2.0-or-later
// Voices rendered side by side in SIMD lanes against the one-voice kernels called in voice order: random
// scenes of 1..48 voices (mono and stereo, 44100 and 48000 Hz content, both directions, loops and one-shot
// endings, wrapped and equal Start and End, every filter mode, gliding gains, notes starting, stopping
// and stolen at ticks) at three host rates and four block sizes. Every output bit and the process-wide
// noise seed after every block must be the same for every lane width this processor runs. And scenes that
// keep every voice on the lanes while a host hands several outputs one buffer.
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

// A host may hand several outputs one buffer. Every voice still adds into it at its place in voice order,
// as the one-voice kernels called one after the other do. The scenes keep every voice on the lanes (no voice
// through its own kernel, no remainder too small for a group), with groups taken by kind and filter mode,
// which meet the voices of different output pairs in another order than their own: on separate buffers the
// lanes then add straight into the outputs, and a shared buffer must be told apart from separate ones.
struct PairVoices {
    bool stereo;
    bool filtered;
    std::int32_t contentRate; // at a host rate of 44100 Hz, 48000 resamples
    bool reverse;
    int filterType;
};

struct SharedScene {
    const char* what;
    PairVoices pairs[4]; // slot s plays on output pair s % 4
    int slots;
};

struct OutputLayout {
    const char* what;
    int buffer[8]; // which of eight buffers each output writes into
};

void runSharedScene(const SharedScene& scene, const OutputLayout& layout, int lanes, std::int32_t block) {
    const std::string where = std::string(scene.what) + ", " + layout.what + ", blocks of " +
                              std::to_string(block) + ", " + std::to_string(lanes) + " lanes";
    EngineFixture one;
    EngineFixture many;
    for (EngineFixture* fx : {&one, &many}) {
        for (int slot = 0; slot < scene.slots; ++slot) {
            const PairVoices& kind = scene.pairs[slot % 4];
            fx->loadSlot(slot, SampleShape{1500 + 37 * slot, kind.stereo, kind.contentRate,
                                           static_cast<std::uint32_t>(slot + 1)});
            fx->setParam(slot, Start, 0.1f);
            fx->setParam(slot, End, 0.9f);
            fx->setParam(slot, PbMde, 0.0f);
            fx->setParam(slot, Rever, kind.reverse ? 1.0f : 0.0f);
            fx->setParam(slot, FltAc, kind.filtered ? 1.0f : 0.0f);
            fx->setParam(slot, FltTp, static_cast<float>(kind.filterType));
            fx->setParam(slot, FltSl, 0.0f);
            fx->setParam(slot, Cutof, 0.3f + 0.05f * static_cast<float>(slot % 8));
            fx->setParam(slot, Reson, 0.6f);
            fx->setParam(slot, Attac, 0.05f);
            fx->setParam(slot, Volum, 0.9f);
            fx->setParam(slot, Outpu, static_cast<float>(slot % 4));
        }
    }
    one.engine->setRenderLanes(1);
    many.engine->setRenderLanes(lanes);
    ASSERT_EQ(many.engine->renderLanes(), lanes);

    std::vector<float> buffers[2][8];
    float* outputs[2][8];
    for (int e = 0; e < 2; ++e) {
        for (int out = 0; out < 8; ++out) {
            buffers[e][out].resize(static_cast<std::size_t>(block));
            outputs[e][out] = buffers[e][layout.buffer[out]].data();
        }
    }
    const std::int32_t total = 3000;
    for (std::int32_t done = 0; done < total; done += block) {
        MidiList list;
        if (done == 0) {
            for (int slot = 0; slot < scene.slots; ++slot) {
                list.add(0, 0x90, kFirstSlotNote + slot, 100);
            }
        } else if (done / block == 2) {
            list.add(block / 3, 0xB0, 7, 90); // the gains glide
        }
        for (int e = 0; e < 2; ++e) {
            for (int b = 0; b < 8; ++b) {
                for (std::int32_t i = 0; i < block; ++i) {
                    buffers[e][b][static_cast<std::size_t>(i)] =
                        (i + b) % 7 == 0 ? -0.0f : 0.001f * static_cast<float>((i * 13 + b) % 5);
                }
            }
        }
        const std::uint32_t before = noiseSeed.load();
        one.engine->processMidi(list.messages(), list.count());
        one.engine->process(outputs[0], block);
        const std::uint32_t afterOne = noiseSeed.load();
        noiseSeed.store(before);
        many.engine->processMidi(list.messages(), list.count());
        many.engine->process(outputs[1], block);
        ASSERT_EQ(noiseSeed.load(), afterOne) << where << ", block at " << done;
        ASSERT_EQ(kVoiceCount - countVoices(*many.engine, VoiceState::Idle), scene.slots)
            << where << ": every voice sounds throughout";
        for (int b = 0; b < 8; ++b) {
            ASSERT_EQ(std::memcmp(buffers[0][b].data(), buffers[1][b].data(),
                                  sizeof(float) * static_cast<std::size_t>(block)),
                      0)
                << where << ", block at " << done << ", buffer " << b;
        }
    }
}

TEST(LaneEquality, OutputsSharingBuffersTakeTheVoicesInVoiceOrder) {
    constexpr bool kStereo = true;
    constexpr bool kFiltered = true;
    constexpr bool kReverse = true;
    // Groups whose counts fill 4 and 8 lanes alike.
    const SharedScene scenes[] = {
        {"one kind, a filter type per pair",
         {{kStereo, kFiltered, 44100, false, 0},
          {kStereo, kFiltered, 44100, false, 1},
          {kStereo, kFiltered, 44100, false, 2},
          {kStereo, kFiltered, 44100, false, 3}},
         24},
        {"a kind per pair, the later pairs' kinds taken first",
         {{false, kFiltered, 48000, false, 1},
          {kStereo, false, 48000, kReverse, 0},
          {false, false, 48000, false, 0},
          {kStereo, kFiltered, 44100, kReverse, 2}},
         32},
        // Direct unfiltered voices render through their own kernels between the lanes' voices.
        {"voices of one pair through their own kernels",
         {{kStereo, kFiltered, 48000, false, 3},
          {false, kFiltered, 44100, kReverse, 0},
          {false, false, 44100, false, 0},
          {kStereo, false, 48000, false, 0}},
         32},
    };
    const OutputLayout layouts[] = {
        {"eight buffers", {0, 1, 2, 3, 4, 5, 6, 7}},
        {"all eight outputs on one buffer", {0, 0, 0, 0, 0, 0, 0, 0}},
        {"left and right of each pair on one buffer", {0, 0, 1, 1, 2, 2, 3, 3}},
        {"pairs 1+2 and 3+4 on the same buffers, swapped", {0, 1, 1, 0, 2, 3, 3, 2}},
        {"pairs 1+2 and 3+4 on the same buffers", {0, 1, 0, 1, 4, 5, 4, 5}},
        {"output 6 on output 1's buffer", {0, 1, 2, 3, 4, 0, 6, 7}},
    };
    for (const SharedScene& scene : scenes) {
        for (const OutputLayout& layout : layouts) {
            for (const int w : laneWidths()) {
                for (const std::int32_t block : {512, 100}) {
                    runSharedScene(scene, layout, w, block);
                    if (testing::Test::HasFatalFailure()) {
                        return;
                    }
                }
            }
        }
    }
}

} // namespace
} // namespace kuvaro::test
