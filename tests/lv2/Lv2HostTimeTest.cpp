// SPDX-License-Identifier: GPL-2.0-or-later
// Time through the LV2 entry point, with our LV2 host giving time:Position: every note on its own frame at
// every rate and block size, and with the Host tempo port on, a two-bar loop recorded at 120 BPM lasting two
// bars of the host's 100 BPM once an offline (free-wheeling) render has waited for its conversion; the
// switch is kept in the state's chunk. And a song whose tempo changes, rendered by both formats' command-line
// hosts from a program with Host tempo on, comes out the same from both.
#include "FormatPair.h"
#include "host/RenderCommand.h"
#include "host/lv2/Lv2RenderCommand.h"
#include "support/HostTimeMaterial.h"
#include "support/MidiBytes.h"

#include <gtest/gtest.h>

#include <lv2/atom/atom.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>

namespace kuvaro::test {
namespace {

class Lv2HostTimeTest : public ::testing::Test {
protected:
    // A fresh instance at `rate` in blocks of at most `maxBlock`, with the program as its state, active, and
    // past its first run, where the ports as they are count as seen (a restored state wins over them).
    void start(double rate, const Program& program, int maxBlock = 1024) {
        plugin = std::make_unique<host::Lv2Instance>();
        host::Lv2Features features;
        features.maxBlockLength = maxBlock;
        ASSERT_TRUE(plugin->create(KUVARO_LV2_BUNDLE, "urn:halvo:kuvaro", rate, features)) << plugin->error();
        ASSERT_EQ(plugin->restore({{kProgramKey, LV2_ATOM__Chunk, programBytes(program)}}), 0);
        plugin->activate();
        plugin->run(0);
    }

    // `length` frames in blocks of `block`, the transport playing from song frame 0 at `bpm` (a relocation
    // when the last song ended elsewhere); the first block silences what still sounds. Output 1.
    std::vector<float> renderSong(const std::vector<host::Lv2Event>& song, std::int64_t length,
                                  std::uint32_t block, float bpm = 120.0f) {
        std::vector<float> out;
        out.reserve(static_cast<std::size_t>(length));
        std::size_t next = 0;
        for (std::int64_t position = 0; position < length; position += block) {
            const auto frames = static_cast<std::uint32_t>(std::min<std::int64_t>(block, length - position));
            std::vector<host::Lv2Event> events;
            if (position == 0) {
                events.push_back({0, {0xB0, 123, 0}});
            }
            for (; next < song.size() && song[next].frame < position + frames; ++next) {
                events.push_back({song[next].frame - position, song[next].bytes});
            }
            plugin->setPosition(true, position, bpm);
            plugin->run(frames, events);
            out.insert(out.end(), plugin->output(0), plugin->output(0) + frames);
        }
        return out;
    }

    TempFolder folder;
    ScopedEnvironment config{"XDG_CONFIG_HOME", folder.file("config")};
    ScopedEnvironment content{"KUVARO_CONTENT_PATH", folder.file("content") + "/"};
    ScopedEnvironment cache{"KUVARO_CACHE", "off"};
    ScopedEnvironment display{"DISPLAY"};
    std::unique_ptr<host::Lv2Instance> plugin;
};

TEST_F(Lv2HostTimeTest, AOneShotSoundsFromItsNotesFrameAtEveryRateAndBlockSize) {
    std::filesystem::create_directories(folder.file("content"));
    ASSERT_TRUE(writeTestLibrary(folder.file("content")));
    for (const double rate : {44100.0, 48000.0, 96000.0}) {
        start(rate, fourSlotProgram(true));
        for (const std::uint32_t block : {1u, 32u, 100u, 512u, 1024u}) {
            for (const std::int64_t time : {0, 1, 43, 44, 45, 47, 48, 95, 100, 511, 512, 513, 1000, 2047}) {
                const std::vector<float> out = renderSong({{time, {0x90, 60, 127}}}, time + 40, block);
                EXPECT_EQ(firstSounding(out), time) << rate << " Hz, blocks of " << block;
            }
        }
    }
}

// The frames from `from` to the end of the last that is not silent.
std::int64_t soundingFrom(const std::vector<float>& out, std::int64_t from) {
    std::size_t last = out.size();
    while (last > 0 && out[last - 1] == 0.0f) {
        --last;
    }
    return static_cast<std::int64_t>(last) - from;
}

TEST_F(Lv2HostTimeTest, WithTheHostTempoPortOnATwoBarLoopLastsTwoBarsOfTheHostsTempo) {
    std::filesystem::create_directories(folder.file("content"));
    ASSERT_TRUE(writeLoopLibrary(folder.file("content")));
    Program program = testProgram(); // the loop at 120 BPM on note 60
    program.setParam(kUserBankFirst, PbMde, 1.0f);
    constexpr std::uint32_t kBlock = 512;
    constexpr std::int64_t kSong = 6 * 44100;
    // Just after the tempo has held for the quarter second (11025 frames): only a render that waits for the
    // conversion has the converted loop by then.
    constexpr std::int64_t kNote = 12000;
    const std::vector<host::Lv2Event> note = {{kNote, {0x90, 60, 100}}};

    // Off, the host's 100 BPM changes nothing: the loop lasts its own two bars.
    start(44100.0, program, kBlock);
    ASSERT_TRUE(plugin->setFreeWheeling(true));
    const std::vector<float> off = renderSong(note, kSong, kBlock, 100.0f);
    // The sine's first frame is 0.
    EXPECT_EQ(firstSounding(off), kNote + 1);
    EXPECT_NEAR(soundingFrom(off, kNote), kLoopFrames, 1);

    // On, an offline render waits for the conversion the tempo calls for: from the note on, two bars at
    // 100 BPM (4.8 s), the same in a second render.
    ASSERT_TRUE(plugin->setControl("host_tempo", 1.0f));
    const std::vector<float> on = renderSong(note, kSong, kBlock, 100.0f);
    EXPECT_NEAR(firstSounding(on), kNote, 1);
    EXPECT_NEAR(soundingFrom(on, kNote), 211680, 1);
    start(44100.0, program, kBlock);
    ASSERT_TRUE(plugin->setFreeWheeling(true));
    ASSERT_TRUE(plugin->setControl("host_tempo", 1.0f));
    EXPECT_EQ(renderSong(note, kSong, kBlock, 100.0f), on) << "an offline render is the same every time";

    // The state is the chunk with the extension, the switch on in it.
    std::vector<host::StateProperty> saved;
    ASSERT_TRUE(plugin->save(saved));
    const auto chunk = std::find_if(saved.begin(), saved.end(),
                                    [](const host::StateProperty& p) { return p.key == kProgramKey; });
    ASSERT_NE(chunk, saved.end());
    ASSERT_EQ(chunk->value.size(), kChunkSize);
    std::uint32_t flags = 0;
    EXPECT_EQ(readProgramExtension(chunk->value.data() + kProgramSize, kChunkSize - kProgramSize, flags),
              ExtensionRead::read);
    EXPECT_EQ(flags & kFollowHostTempoFlag, kFollowHostTempoFlag);
}

std::vector<char> fileBytes(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// The loop follows the song from 100 BPM to 150 BPM, the change in the middle of a block: the LV2 host tells
// the new tempo at the block where the VST 2 host's transport reports it, so both renders are the same.
TEST_F(Lv2HostTimeTest, ASongsTempoChangeRendersTheSameThroughBothHosts) {
    std::filesystem::create_directories(folder.file("content"));
    ASSERT_TRUE(writeLoopLibrary(folder.file("content")));
    Program program = testProgram();
    program.setParam(kUserBankFirst, PbMde, 1.0f);
    std::vector<unsigned char> chunk = programBytes(program);
    const ProgramExtension extension = makeProgramExtension(true);
    const auto* record = reinterpret_cast<const unsigned char*>(&extension);
    chunk.insert(chunk.end(), record, record + sizeof extension);
    std::ofstream(folder.file("follow.chunk"), std::ios::binary)
        .write(reinterpret_cast<const char*>(chunk.data()), static_cast<std::streamsize>(chunk.size()));
    // 480 ticks a quarter: 100 BPM, the note at 1.2 s; 150 BPM from 2.4 s (frame 105840, inside a block of
    // 256), the note off at 2.6 s, on again at 2.8 s and off at 3.2 s.
    const MidiBytes song =
        midiSong(480, {0x00, 0xFF, 0x51, 0x03, 0x09, 0x27, 0xC0, 0x87, 0x40, 0x90, 60,   100,  0x87,
                       0x40, 0xFF, 0x51, 0x03, 0x06, 0x1A, 0x80, 0x83, 0x60, 0x80, 60,   0,    0x83,
                       0x60, 0x90, 60,   100,  0x87, 0x40, 0x80, 60,   0,    0x00, 0xFF, 0x2F, 0x00});
    std::ofstream(folder.file("tempo.mid"), std::ios::binary)
        .write(reinterpret_cast<const char*>(song.data()), static_cast<std::streamsize>(song.size()));

    const auto settle = [&](host::RenderSettings& settings, const std::string& out) {
        settings.midi = folder.file("tempo.mid");
        settings.chunk = folder.file("follow.chunk");
        settings.contentDir = folder.file("content");
        settings.out = folder.file(out);
        settings.blockSize = 256;
        settings.tailSeconds = 0.5;
    };
    host::RenderOptions vst;
    vst.plugin = KUVARO_PLUGIN_PATH;
    settle(vst, "vst2.wav");
    host::Lv2RenderOptions lv2;
    lv2.bundle = KUVARO_LV2_BUNDLE;
    settle(lv2, "lv2.wav");
    std::ostringstream messages;
    ASSERT_EQ(host::runRender(vst, messages, messages), 0) << messages.str();
    ASSERT_EQ(host::runLv2Render(lv2, messages, messages), 0) << messages.str();
    const std::vector<char> vstWave = fileBytes(vst.out);
    // Past the header, beyond 3 s of eight float channels, and sounding.
    ASSERT_GT(vstWave.size(), 3u * 44100 * 8 * 4);
    ASSERT_TRUE(std::any_of(vstWave.begin() + 4096, vstWave.end(), [](char byte) { return byte != 0; }));
    EXPECT_TRUE(fileBytes(lv2.out) == vstWave) << "the LV2 render differs from the VST 2 render";
}

} // namespace
} // namespace kuvaro::test
