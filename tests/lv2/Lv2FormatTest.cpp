// SPDX-License-Identifier: GPL-2.0-or-later
// The LV2 plug-in against the VST 2 one: the same samples for the same blocks and MIDI (odd block sizes,
// events out of order or past the block, a high rate), the same state as the chunk, and the same treatment
// of a damaged state; and the hosts it refuses at instantiation.
#include "FormatPair.h"
#include "formats/lv2/ParameterPorts.h"
#include "record/ProgramExtension.h"
#include "support/StderrCapture.h"

#include <gtest/gtest.h>

#include <lv2/state/state.h>

#include <cmath>
#include <cstring>
#include <limits>

namespace kuvaro::test {
namespace {

std::vector<unsigned char> noteOn(int note, int velocity = 100) {
    return {0x90, static_cast<unsigned char>(note), static_cast<unsigned char>(velocity)};
}
std::vector<unsigned char> noteOff(int note) {
    return {0x80, static_cast<unsigned char>(note), 0};
}

struct PlayedBlock {
    std::uint32_t frames;
    std::vector<TimedBytes> events;
};

struct RenderCase {
    const char* name;
    double rate;
    std::vector<PlayedBlock> blocks;
};

// Notes of both banks and controllers the demo song's program answers to, spread over `count` blocks.
std::vector<PlayedBlock> steadyBlocks(std::uint32_t frames, int count) {
    std::vector<PlayedBlock> blocks(static_cast<std::size_t>(count), PlayedBlock{frames, {}});
    blocks[0].events = {{0, noteOn(36)}, {frames / 2, noteOn(60, 90)}};
    blocks[2].events = {{3, noteOn(43)}, {frames - 1, {0xB0, 7, 64}}};
    blocks[4].events = {{0, {0xB0, 74, 20}}, {10, noteOn(72, 127)}, {11, noteOff(36)}};
    blocks[static_cast<std::size_t>(count) - 3].events = {
        {0, noteOff(60)}, {1, noteOff(43)}, {2, noteOff(72)}};
    return blocks;
}

std::vector<RenderCase> renderCases() {
    std::vector<RenderCase> cases;
    cases.push_back({"blocks of 512", 44100.0, steadyBlocks(512, 60)});
    // A host whose block changes every call, with empty blocks and the largest one between.
    std::vector<PlayedBlock> odd;
    const std::uint32_t sizes[] = {1, 0, 8192, 7, 0, 333, 1, 8192, 64, 4095, 2, 8192};
    for (std::uint32_t size : sizes) {
        odd.push_back({size, {}});
    }
    odd[0].events = {{0, noteOn(36)}, {0, noteOn(60)}};
    odd[1].events = {{0, noteOn(40)}}; // in a block of no frames
    odd[5].events = {{332, noteOn(64)}, {100, noteOff(36)}};
    odd[9].events = {{4000, noteOff(60)}, {4094, noteOn(48)}};
    cases.push_back({"block sizes 0, 1, 8192 and changing per call", 48000.0, odd});
    // Events in the wrong order, beyond the block's end and before its start reach the engine as they came.
    std::vector<PlayedBlock> disorder = steadyBlocks(256, 40);
    disorder[1].events = {{200, noteOn(62)}, {5, noteOn(37)}, {700, noteOn(70)}, {-5, noteOn(44)}};
    disorder[3].events = {{100000, noteOff(37)}, {0, noteOff(62)}};
    cases.push_back({"events out of order and past the block", 44100.0, disorder});
    cases.push_back({"768000 Hz", 768000.0, steadyBlocks(4096, 40)});
    return cases;
}

TEST(Lv2FormatTest, RendersTheSameSamplesAsTheVst2PlugIn) {
    const std::vector<unsigned char> chunk = demoSongChunk();
    ASSERT_FALSE(chunk.empty()) << "the demo song's program file is missing";
    for (const RenderCase& c : renderCases()) {
        SCOPED_TRACE(c.name);
        FormatEnvironment environment;
        FormatPair pair;
        std::string error;
        ASSERT_TRUE(pair.create(c.rate, chunk, error)) << error;
        bool heard = false;
        for (std::size_t b = 0; b < c.blocks.size(); ++b) {
            ASSERT_TRUE(pair.block(c.blocks[b].frames, c.blocks[b].events, heard))
                << "block " << b << " differs";
        }
        EXPECT_TRUE(heard) << "the comparison is empty: the VST 2 plug-in played nothing";
    }
}

TEST(Lv2FormatTest, StateIsTheVst2ChunkAndComesBackWhole) {
    FormatEnvironment environment;
    const std::vector<unsigned char> chunk = demoSongChunk();
    FormatPair pair;
    std::string error;
    ASSERT_TRUE(pair.create(44100.0, chunk, error)) << error;

    std::vector<host::StateProperty> saved;
    ASSERT_TRUE(pair.lv2.save(saved));
    const std::vector<unsigned char> lv2 = pair.lv2Chunk();
    ASSERT_EQ(lv2.size(), kChunkSize);
    EXPECT_EQ(lv2, pair.vstChunk());
    EXPECT_EQ(lv2, chunk);
    for (const host::StateProperty& property : saved) {
        if (property.key == kProgramKey) {
            EXPECT_EQ(property.type, LV2_ATOM__Chunk);
        } else {
            ASSERT_EQ(property.key, kProgramNameKey);
            EXPECT_EQ(property.type, LV2_ATOM__String);
            ASSERT_FALSE(property.value.empty());
            EXPECT_EQ(property.value.back(), 0);
            EXPECT_EQ(std::string(reinterpret_cast<const char*>(property.value.data())),
                      std::string(reinterpret_cast<const char*>(chunk.data())));
        }
    }
    EXPECT_EQ(saved.size(), 2u);

    // Into a fresh plug-in, and saved again: the same bytes.
    host::Lv2Instance other;
    ASSERT_TRUE(other.create(KUVARO_LV2_BUNDLE, "urn:halvo:kuvaro", 44100.0)) << other.error();
    EXPECT_EQ(other.restore(saved), LV2_STATE_SUCCESS);
    std::vector<host::StateProperty> again;
    ASSERT_TRUE(other.save(again));
    ASSERT_EQ(again.size(), saved.size());
    for (std::size_t i = 0; i < saved.size(); ++i) {
        EXPECT_EQ(again[i].key, saved[i].key);
        EXPECT_EQ(again[i].value, saved[i].value);
    }
}

float storedValue(const std::vector<unsigned char>& chunk, int index) {
    float value = 0.0f;
    std::memcpy(&value, chunk.data() + 32 + 4 * index, sizeof value);
    return value;
}

// A host's control ports reach the program when they move, in the port's unit, and never undo a restored
// state by standing where they stood.
TEST(Lv2FormatTest, ControlPortsReachTheProgramWhenTheyMove) {
    FormatEnvironment environment;
    const std::vector<unsigned char> chunk = demoSongChunk();
    FormatPair pair;
    std::string error;
    ASSERT_TRUE(pair.create(44100.0, chunk, error)) << error;
    bool heard = false;
    // The ports stand at their defaults, which the restored program does not hold.
    ASSERT_TRUE(pair.block(64, {}, heard));
    EXPECT_EQ(pair.lv2Chunk(), chunk);

    constexpr int kVolume = 3;          // Volum of slot 1
    constexpr int kStart = 24 * 15 + 0; // Start of slot 25
    const float volume = lv2::storedValueOf(kVolume, -12.0f);
    ASSERT_TRUE(pair.lv2.setControl("slot01_volume", -12.0f)); // in dB
    ASSERT_TRUE(pair.lv2.setControl("slot25_start", 50.0f));   // in %
    pair.vst.effect()->setParameter(pair.vst.effect(), kVolume, volume);
    pair.vst.effect()->setParameter(pair.vst.effect(), kStart, 0.5f);
    for (int b = 0; b < 20; ++b) {
        ASSERT_TRUE(pair.block(512,
                               b == 0 ? std::vector<TimedBytes>{{0, noteOn(36)}, {0, noteOn(60)}}
                                      : std::vector<TimedBytes>{},
                               heard))
            << "block " << b;
    }
    EXPECT_TRUE(heard);
    std::vector<unsigned char> moved = pair.lv2Chunk();
    EXPECT_EQ(storedValue(moved, kVolume), volume);
    EXPECT_NEAR(volume, 0.573f, 1e-3f); // the value whose sustain gain is 10^(-12/20)
    EXPECT_EQ(storedValue(moved, kStart), 0.5f);
    EXPECT_EQ(moved, pair.vstChunk());

    // A state restored again: the ports, still where the host left them, do not move it back.
    pair.vst.dispatch(effSetChunk, 1, static_cast<VstIntPtr>(chunk.size()),
                      const_cast<unsigned char*>(chunk.data()));
    ASSERT_EQ(pair.lv2.restore({{kProgramKey, LV2_ATOM__Chunk, chunk}}), LV2_STATE_SUCCESS);
    ASSERT_TRUE(pair.block(512, {{0, noteOn(36)}}, heard));
    EXPECT_EQ(pair.lv2Chunk(), chunk);

    // A new plug-in takes the ports the host set before its first block.
    host::Lv2Instance fresh;
    ASSERT_TRUE(fresh.create(KUVARO_LV2_BUNDLE, "urn:halvo:kuvaro", 44100.0)) << fresh.error();
    ASSERT_TRUE(fresh.setControl("slot02_filter_type", 3.0f));
    fresh.activate();
    fresh.run(16);
    std::vector<host::StateProperty> state;
    ASSERT_TRUE(fresh.save(state));
    EXPECT_EQ(storedValue(state[0].value, 15 + 8), 3.0f);
    fresh.deactivate();
}

// Where the host offers its worker, the first resume's content work (finding the content, filling the browse
// bank) runs there, asked for by the first block, and ends where the VST 2 plug-in's resume ends.
TEST(Lv2FormatTest, TheHostsWorkerDoesTheResumesContentWork) {
    FormatEnvironment environment;
    FormatPair pair;
    host::Lv2Features features;
    features.worker = true;
    std::string error;
    ASSERT_TRUE(pair.create(44100.0, {}, error, features)) << error;
    constexpr std::size_t kFirstSelection = 2912;
    EXPECT_EQ(pair.lv2Chunk()[kFirstSelection], 0xFF) << "activate filled the browse bank itself";
    EXPECT_EQ(pair.lv2.scheduledWork(), 0u);
    bool heard = false;
    ASSERT_TRUE(pair.block(64, {}, heard));
    EXPECT_EQ(pair.lv2.scheduledWork(), 1u);
    ASSERT_TRUE(pair.block(64, {}, heard));
    EXPECT_EQ(pair.lv2.scheduledWork(), 1u) << "the work was asked for twice";
    pair.lv2.runWork();
    EXPECT_NE(pair.vstChunk()[kFirstSelection], 0xFF);
    EXPECT_EQ(pair.lv2Chunk(), pair.vstChunk());
    for (int b = 0; b < 10; ++b) {
        ASSERT_TRUE(pair.block(512,
                               b == 0 ? std::vector<TimedBytes>{{0, noteOn(36)}, {9, noteOn(40)}}
                                      : std::vector<TimedBytes>{},
                               heard));
    }
    EXPECT_TRUE(heard);
}

struct BadState {
    const char* name;
    std::vector<host::StateProperty> properties;
    int status;
    // The bytes a VST 2 host would hand setChunk for the same fault, or none when the VST 2 plug-in is left
    // as it is (a property of another type, or none).
    bool vstGetsBytes;
};

std::vector<BadState> badStates() {
    const std::vector<unsigned char> chunk = demoSongChunk();
    std::vector<unsigned char> scrambled(chunk);
    for (std::size_t i = 0; i < scrambled.size(); ++i) {
        scrambled[i] = static_cast<unsigned char>(scrambled[i] * 31u + i * 7u);
    }
    std::vector<unsigned char> longer(chunk);
    longer.resize(5000, 0xAB);
    return {
        {"a program that is not a chunk",
         {{kProgramKey, LV2_ATOM__String, chunk}},
         LV2_STATE_ERR_BAD_TYPE,
         false},
        {"no program at all",
         {{kProgramNameKey, LV2_ATOM__String, {'x', 0}}},
         LV2_STATE_ERR_NO_PROPERTY,
         false},
        {"an empty chunk", {{kProgramKey, LV2_ATOM__Chunk, {}}}, LV2_STATE_SUCCESS, true},
        {"100 bytes",
         {{kProgramKey, LV2_ATOM__Chunk, {chunk.begin(), chunk.begin() + 100}}},
         LV2_STATE_SUCCESS,
         true},
        {"5000 bytes", {{kProgramKey, LV2_ATOM__Chunk, longer}}, LV2_STATE_SUCCESS, true},
        {"4064 scrambled bytes", {{kProgramKey, LV2_ATOM__Chunk, scrambled}}, LV2_STATE_SUCCESS, true},
        {"a name that is not the chunk's",
         {{kProgramKey, LV2_ATOM__Chunk, chunk}, {kProgramNameKey, LV2_ATOM__String, {'x', 0}}},
         LV2_STATE_SUCCESS,
         true},
        {"a name that is no string",
         {{kProgramKey, LV2_ATOM__Chunk, chunk}, {kProgramNameKey, LV2_ATOM__Int, {1, 2, 3, 4}}},
         LV2_STATE_SUCCESS,
         true},
    };
}

TEST(Lv2FormatTest, DamagedOrForeignStateIsTreatedAsABadChunk) {
    const std::vector<unsigned char> chunk = demoSongChunk();
    for (const BadState& bad : badStates()) {
        SCOPED_TRACE(bad.name);
        FormatEnvironment environment;
        FormatPair pair;
        std::string error;
        ASSERT_TRUE(pair.create(44100.0, chunk, error)) << error;
        EXPECT_EQ(pair.lv2.restore(bad.properties), bad.status);
        if (bad.vstGetsBytes) {
            std::vector<unsigned char> bytes = bad.properties[0].value;
            bytes.reserve(1);
            pair.vst.dispatch(effSetChunk, 1, static_cast<VstIntPtr>(bytes.size()), bytes.data());
        }
        EXPECT_EQ(pair.lv2Chunk(), pair.vstChunk());
        bool heard = false;
        EXPECT_TRUE(pair.block(512, {{0, noteOn(36)}, {0, noteOn(60)}}, heard));
    }
}

struct Refusal {
    const char* name;
    double rate;
    bool uridMap;
    const char* says; // part of the message, or null where the plug-in is accepted
};

TEST(Lv2FormatTest, InstantiationRefusesWhatItCannotWorkWith) {
    FormatEnvironment environment;
    const Refusal cases[] = {
        {"no urid:map", 44100.0, false, "urid:map"},
        {"rate 0", 0.0, true, "sample rate"},
        {"negative rate", -48000.0, true, "sample rate"},
        {"rate NaN", std::numeric_limits<double>::quiet_NaN(), true, "sample rate"},
        {"rate beyond a float", 1e300, true, "sample rate"},
        {"768000 Hz", 768000.0, true, nullptr},
    };
    TempFolder folder;
    for (const Refusal& c : cases) {
        SCOPED_TRACE(c.name);
        host::Lv2Instance plugin;
        host::Lv2Features features;
        features.uridMap = c.uridMap;
        bool created = false;
        std::string written;
        {
            StderrCapture capture(folder.file("stderr.txt"));
            created = plugin.create(KUVARO_LV2_BUNDLE, "urn:halvo:kuvaro", c.rate, features);
            written = capture.written();
        }
        if (c.says) {
            EXPECT_FALSE(created);
            EXPECT_NE(written.find(c.says), std::string::npos) << written;
            continue;
        }
        ASSERT_TRUE(created) << written;
        plugin.activate();
        for (std::uint32_t frames : {0u, 1u, 8192u, 5u}) {
            plugin.run(frames, {{0, noteOn(36)}});
            for (std::uint32_t c2 = 0; c2 < plugin.audioOutputs(); ++c2) {
                for (std::uint32_t i = 0; i < frames; ++i) {
                    ASSERT_TRUE(std::isfinite(plugin.output(c2)[i]));
                }
            }
        }
        plugin.deactivate();
    }
}

} // namespace
} // namespace kuvaro::test
