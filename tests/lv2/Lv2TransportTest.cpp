// SPDX-License-Identifier: GPL-2.0-or-later
// The host time the LV2 adapter gives the instrument for each block: from the time:Position objects of the
// event input (at any frame of the block, with any of the number types a host may use), carried on by the
// frames played while the transport runs, and nothing claimed before a host said anything.
#include "formats/lv2/Lv2Plugin.h"

#include <gtest/gtest.h>

#include <lv2/atom/forge.h>
#include <lv2/time/time.h>

#include <cstring>
#include <limits>
#include <map>
#include <string>
#include <vector>

namespace kuvaro::lv2 {
namespace {

class TransportTest : public ::testing::Test {
protected:
    void SetUp() override {
        std::string refusal;
        plugin = Lv2Plugin::create(48000.0, features, refusal);
        ASSERT_NE(plugin, nullptr) << refusal;
        plugin->connectPort(kEventPort, buffer.data());
        for (std::uint32_t i = 0; i < kAudioPortCount; ++i) {
            plugin->connectPort(kFirstAudioPort + i, outputs[i].data());
        }
    }

    static LV2_URID mapUri(LV2_URID_Map_Handle handle, const char* uri) {
        auto& uris = *static_cast<std::map<std::string, LV2_URID>*>(handle);
        return uris.emplace(uri, static_cast<LV2_URID>(uris.size() + 1)).first->second;
    }
    LV2_URID urid(const char* uri) { return mapUri(&uris, uri); }

    // One block with a position at `frame` whose fields the caller forges.
    template <typename Fields> void block(std::uint32_t frames, std::int64_t frame, Fields fields) {
        LV2_Atom_Forge forge;
        lv2_atom_forge_init(&forge, &map);
        lv2_atom_forge_set_buffer(&forge, reinterpret_cast<std::uint8_t*>(buffer.data()), buffer.size() * 8);
        LV2_Atom_Forge_Frame sequence;
        lv2_atom_forge_sequence_head(&forge, &sequence, 0);
        if (frame >= 0) {
            LV2_Atom_Forge_Frame object;
            lv2_atom_forge_frame_time(&forge, frame);
            lv2_atom_forge_object(&forge, &object, 0, urid(LV2_TIME__Position));
            fields(forge);
            lv2_atom_forge_pop(&forge, &object);
        }
        lv2_atom_forge_pop(&forge, &sequence);
        plugin->run(frames);
    }
    void quietBlock(std::uint32_t frames) {
        block(frames, -1, [](LV2_Atom_Forge&) {});
    }

    std::map<std::string, LV2_URID> uris;
    LV2_URID_Map map{&uris, &TransportTest::mapUri};
    LV2_Feature mapFeature{LV2_URID__map, &map};
    const LV2_Feature* features[2] = {&mapFeature, nullptr};
    std::vector<std::uint64_t> buffer = std::vector<std::uint64_t>(1024);
    std::vector<std::vector<float>> outputs = std::vector<std::vector<float>>(8, std::vector<float>(1024));
    std::unique_ptr<Lv2Plugin> plugin;
};

TEST_F(TransportTest, NothingIsClaimedBeforeTheHostSpeaks) {
    quietBlock(256);
    EXPECT_EQ(plugin->time().flags, 0u);
}

TEST_F(TransportTest, APositionHoldsFromItsFrameAndRunsOnWithThePlayedFrames) {
    block(512, 100, [this](LV2_Atom_Forge& forge) {
        lv2_atom_forge_key(&forge, urid(LV2_TIME__speed));
        lv2_atom_forge_float(&forge, 1.0f);
        lv2_atom_forge_key(&forge, urid(LV2_TIME__frame));
        lv2_atom_forge_long(&forge, 96000);
        lv2_atom_forge_key(&forge, urid(LV2_TIME__beatsPerMinute));
        lv2_atom_forge_float(&forge, 140.0f);
    });
    HostTime time = plugin->time();
    EXPECT_TRUE(time.playing());
    ASSERT_TRUE(time.hasSamplePosition());
    EXPECT_EQ(time.samplePosition, 96000.0 - 100.0); // the block began 100 frames before the position
    ASSERT_TRUE(time.hasTempo());
    EXPECT_EQ(time.tempo, 140.0);

    quietBlock(64);
    EXPECT_EQ(plugin->time().samplePosition, 96000.0 - 100.0 + 512.0);

    // Stopped, with the tempo as a double and the frame as an int: the position stands.
    block(64, 0, [this](LV2_Atom_Forge& forge) {
        lv2_atom_forge_key(&forge, urid(LV2_TIME__speed));
        lv2_atom_forge_int(&forge, 0);
        lv2_atom_forge_key(&forge, urid(LV2_TIME__frame));
        lv2_atom_forge_int(&forge, 1000);
        lv2_atom_forge_key(&forge, urid(LV2_TIME__beatsPerMinute));
        lv2_atom_forge_double(&forge, 90.5);
    });
    quietBlock(64);
    time = plugin->time();
    EXPECT_FALSE(time.playing());
    EXPECT_EQ(time.samplePosition, 1000.0);
    EXPECT_EQ(time.tempo, 90.5);
}

TEST_F(TransportTest, UnusableFieldsChangeNothing) {
    block(64, 0, [this](LV2_Atom_Forge& forge) {
        lv2_atom_forge_key(&forge, urid(LV2_TIME__beatsPerMinute));
        lv2_atom_forge_float(&forge, 120.0f);
    });
    // A tempo of 0 or NaN, a frame as a string, a speed missing: each ignored.
    block(64, 0, [this](LV2_Atom_Forge& forge) {
        lv2_atom_forge_key(&forge, urid(LV2_TIME__beatsPerMinute));
        lv2_atom_forge_float(&forge, 0.0f);
        lv2_atom_forge_key(&forge, urid(LV2_TIME__frame));
        lv2_atom_forge_string(&forge, "12", 2);
    });
    block(64, 0, [this](LV2_Atom_Forge& forge) {
        lv2_atom_forge_key(&forge, urid(LV2_TIME__beatsPerMinute));
        lv2_atom_forge_double(&forge, std::numeric_limits<double>::quiet_NaN());
    });
    const HostTime time = plugin->time();
    EXPECT_EQ(time.flags, std::uint32_t{HostTime::kTempoValid});
    EXPECT_EQ(time.tempo, 120.0);
}

// A host's sequence four bytes off 64-bit alignment, and one whose last event claims more bytes than the
// sequence holds (in a buffer of exactly the sequence's size, so that reading past it is caught).
TEST_F(TransportTest, SequencesOffAlignmentOrCutShortAreReadSafely) {
    block(64, 0, [this](LV2_Atom_Forge& forge) {
        lv2_atom_forge_key(&forge, urid(LV2_TIME__speed));
        lv2_atom_forge_float(&forge, 1.0f);
        lv2_atom_forge_key(&forge, urid(LV2_TIME__frame));
        lv2_atom_forge_long(&forge, 5000);
    });
    const auto* sequence = reinterpret_cast<const LV2_Atom*>(buffer.data());
    const std::size_t size = sizeof(LV2_Atom) + sequence->size;

    std::vector<std::uint8_t> shifted(size + 4);
    std::memcpy(shifted.data() + 4, buffer.data(), size);
    plugin->connectPort(kEventPort, shifted.data() + 4);
    plugin->run(16);
    EXPECT_EQ(plugin->time().samplePosition, 5000.0);

    std::vector<std::uint8_t> cut(size);
    std::memcpy(cut.data(), buffer.data(), size);
    auto* event =
        reinterpret_cast<LV2_Atom_Event*>(cut.data() + sizeof(LV2_Atom) + sizeof(LV2_Atom_Sequence_Body));
    event->body.size = 1u << 30;
    plugin->connectPort(kEventPort, cut.data());
    plugin->run(16);
    EXPECT_EQ(plugin->time().samplePosition, 5000.0 + 16.0) << "the cut event was read";
}

} // namespace
} // namespace kuvaro::lv2
