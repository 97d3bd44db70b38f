// SPDX-License-Identifier: GPL-2.0-or-later
// kuvaro-host render with the built plug-in: the result is checked as sound (onsets, outputs, length), and
// damaged or missing inputs fail with a message and no output file.
#include "host/HostCallback.h"
#include "host/MidiFile.h"
#include "host/RenderCommand.h"
#include "record/ProgramFile.h"
#include "record/SlotParameters.h"
#include "support/MidiBytes.h"
#include "support/TempFolder.h"
#include "support/TestLibrary.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <gtest/gtest.h>
#include <limits>
#include <sndfile.h>
#include <sstream>
#include <vector>

namespace kuvaro::host {
namespace {

namespace fs = std::filesystem;
using test::appendDelta;
using test::midiSong;

void writeBytes(const std::string& path, const std::vector<unsigned char>& bytes) {
    std::ofstream(path, std::ios::binary)
        .write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

// Format 0, 480 ticks a quarter at 120 BPM: note 60 from 0.5 s to 1.0 s.
std::vector<unsigned char> testSong() {
    return {'M',  'T',  'h', 'd',  0,    0,    0,  6, 0,    0,    0,    1,
            0x01, 0xE0, 'M', 'T',  'r',  'k',  0,  0, 0,    14,   0x83, 0x60,
            0x90, 60,   127, 0x83, 0x60, 0x80, 60, 0, 0x00, 0xFF, 0x2F, 0x00};
}

struct Wave {
    SF_INFO info{};
    std::vector<float> samples;
    float at(sf_count_t frame, int channel) const {
        return samples[static_cast<std::size_t>(frame * info.channels + channel)];
    }
};

Wave readWave(const std::string& path) {
    Wave wave;
    SNDFILE* file = sf_open(path.c_str(), SFM_READ, &wave.info);
    if (file) {
        wave.samples.resize(static_cast<std::size_t>(wave.info.frames * wave.info.channels));
        sf_readf_float(file, wave.samples.data(), wave.info.frames);
        sf_close(file);
    }
    return wave;
}

class RenderTest : public ::testing::Test {
protected:
    void SetUp() override {
        fs::create_directories(folder.file("content"));
        ASSERT_TRUE(test::writeTestLibrary(folder.file("content")));
        writeBytes(folder.file("song.mid"), testSong());
        writeBytes(folder.file("song.fxp"), programFileBytes(test::testProgram()));
        options.plugin = KUVARO_PLUGIN_PATH;
        options.midi = folder.file("song.mid");
        options.program = folder.file("song.fxp");
        options.contentDir = folder.file("content");
        options.out = folder.file("out.wav");
        options.tailSeconds = 0.5;
    }

    int render(std::string& messages) {
        std::ostringstream out, err;
        const int status = runRender(options, out, err);
        messages = out.str() + err.str();
        return status;
    }

    test::TempFolder folder;
    test::ScopedEnvironment config{"XDG_CONFIG_HOME", folder.file("config")};
    test::ScopedEnvironment display{"DISPLAY", ""};
    RenderOptions options;
};

TEST_F(RenderTest, NoteSoundsOnItsOutputsAtItsTimeForTheSongsLength) {
    for (const double rate : {44100.0, 48000.0, 96000.0}) {
        SCOPED_TRACE(rate);
        options.sampleRate = rate;
        options.blockSize = rate == 96000.0 ? 1000 : 256;
        std::string messages;
        ASSERT_EQ(render(messages), 0) << messages;
        EXPECT_NE(messages.find("peak:"), std::string::npos) << messages;
        const Wave wave = readWave(options.out);
        ASSERT_EQ(wave.info.channels, 8);
        EXPECT_EQ(wave.info.samplerate, static_cast<int>(rate));
        EXPECT_EQ(wave.info.frames, static_cast<sf_count_t>(std::ceil(1.5 * rate)));

        // The note-on at 0.5 s takes effect at the control tick whose 1 ms window holds it; when that tick
        // falls on the end of the block before, the note waits for the next one.
        const sf_count_t noteOn = static_cast<sf_count_t>(0.5 * rate);
        const sf_count_t tick = static_cast<sf_count_t>(rate * 0.001);
        sf_count_t onset = -1;
        for (sf_count_t i = 0; i < wave.info.frames && onset < 0; ++i) {
            if (wave.at(i, 0) != 0.0f) {
                onset = i;
            }
        }
        EXPECT_GE(onset, noteOn - tick);
        EXPECT_LE(onset, noteOn + tick + 2);
        // Sustained at 0.25 (gain 0.5 on a level of 0.5) until the note-off at 1.0 s, then a 10 ms release.
        const sf_count_t middle = static_cast<sf_count_t>(0.8 * rate);
        EXPECT_NEAR(wave.at(middle, 0), 0.25f, 1e-3f);
        EXPECT_NEAR(wave.at(middle, 1), 0.25f, 1e-3f);
        EXPECT_LT(std::fabs(wave.at(static_cast<sf_count_t>(1.05 * rate), 0)), 1e-4f);
        for (int channel = 2; channel < 8; ++channel) {
            for (sf_count_t i = 0; i < wave.info.frames; i += 97) {
                ASSERT_EQ(wave.at(i, channel), 0.0f) << channel;
            }
        }
    }
}

TEST_F(RenderTest, StereoMixdown) {
    options.mixdown = true;
    std::string messages;
    ASSERT_EQ(render(messages), 0) << messages;
    const Wave wave = readWave(options.out);
    ASSERT_EQ(wave.info.channels, 2);
    EXPECT_NEAR(wave.at(static_cast<sf_count_t>(0.8 * 44100), 0), 0.25f, 1e-3f);
}

TEST_F(RenderTest, MissingOrDamagedInputsFailWithAMessageAndNoFile) {
    const std::vector<unsigned char> song = testSong();
    writeBytes(folder.file("truncated.mid"), std::vector<unsigned char>(song.begin(), song.begin() + 20));
    std::vector<unsigned char> foreign = programFileBytes(test::testProgram());
    foreign[16] = 'X';
    writeBytes(folder.file("foreign.fxp"), foreign);
    Program empty = test::testProgram();
    empty.selections[24] = emptySelection();
    writeBytes(folder.file("empty.fxp"), programFileBytes(empty));

    std::vector<unsigned char> emptyChunk = programFileBytes(test::testProgram());
    std::fill_n(emptyChunk.begin() + 56, 4, 0);
    writeBytes(folder.file("empty-chunk.fxp"), emptyChunk);
    writeBytes(folder.file("empty.chunk"), {});

    const RenderOptions good = options;
    struct Case {
        const char* what;
        std::function<void(RenderOptions&)> change;
        const char* message;
    };
    const Case cases[] = {
        {"no content", [&](RenderOptions& o) { o.contentDir = folder.file("nowhere"); }, "no content"},
        {"truncated MIDI file", [&](RenderOptions& o) { o.midi = folder.file("truncated.mid"); },
         "truncated"},
        {"missing MIDI file", [&](RenderOptions& o) { o.midi = folder.file("none.mid"); }, "cannot open"},
        {"another plug-in's program", [&](RenderOptions& o) { o.program = folder.file("foreign.fxp"); },
         "another plug-in"},
        {"a program that plays nothing", [&](RenderOptions& o) { o.program = folder.file("empty.fxp"); },
         "only silence"},
        {"no such plug-in", [&](RenderOptions& o) { o.plugin = folder.file("none.so"); }, "cannot load"},
        // Nothing to restore is no reason to render the default program instead.
        {"a program file with an empty chunk",
         [&](RenderOptions& o) { o.program = folder.file("empty-chunk.fxp"); },
         "empty-chunk.fxp holds an empty chunk (chunk size 0)"},
        {"an empty chunk file",
         [&](RenderOptions& o) {
             o.program.clear();
             o.chunk = folder.file("empty.chunk");
         },
         "empty.chunk is empty"},
    };
    for (const Case& c : cases) {
        options = good;
        c.change(options);
        std::string messages;
        EXPECT_NE(render(messages), 0) << c.what;
        EXPECT_NE(messages.find(c.message), std::string::npos) << c.what << ": " << messages;
        EXPECT_FALSE(fs::exists(options.out)) << c.what;
        EXPECT_FALSE(fs::exists(options.out + ".part")) << c.what;
    }
}

// A format-0 song at 120 BPM with 960 ticks a quarter (1/1920 s a tick): each note is (tick, key, length).
struct SongNote {
    int tick;
    int key;
    int length;
};

std::vector<unsigned char> songOfNotes(const std::vector<SongNote>& notes) {
    std::vector<std::pair<int, std::array<unsigned char, 3>>> events;
    for (const SongNote& n : notes) {
        events.push_back({n.tick, {0x90, static_cast<unsigned char>(n.key), 100}});
        events.push_back({n.tick + n.length, {0x80, static_cast<unsigned char>(n.key), 0}});
    }
    std::stable_sort(events.begin(), events.end(),
                     [](const auto& a, const auto& b) { return a.first < b.first; });
    test::MidiBytes track;
    int last = 0;
    for (const auto& [tick, bytes] : events) {
        appendDelta(track, static_cast<std::uint32_t>(tick - last));
        last = tick;
        track.insert(track.end(), bytes.begin(), bytes.end());
    }
    track.insert(track.end(), {0x00, 0xFF, 0x2F, 0x00});
    return midiSong(960, track);
}

TEST_F(RenderTest, SongsPastTheLengthLimitAreRefusedWithTheirCause) {
    // 37 bytes: a note, then one maximal delta time (268435455 ticks, 77 h 40 min at 120 BPM) to its end.
    writeBytes(folder.file("long.mid"), midiSong(480, {0x00, 0x90, 60, 100, 0xFF, 0xFF, 0xFF, 0x7F, 0x80, 60,
                                                       0, 0x00, 0xFF, 0x2F, 0x00}));
    // Thousands of maximal delta times at the slowest tempo and one tick a quarter: more seconds than a
    // 64-bit frame count holds at any rate.
    std::vector<unsigned char> slow = {0x00, 0xFF, 0x51, 0x03, 0xFF, 0xFF, 0xFF, 0x00, 0x90, 60, 100};
    for (int i = 0; i < 50000; ++i) {
        slow.insert(slow.end(), {0xFF, 0xFF, 0xFF, 0x7F, 60, 100});
    }
    writeBytes(folder.file("overflow.mid"), midiSong(1, slow));
    const struct {
        const char* file;
        const char* cause;
    } cases[] = {
        {"long.mid", "the song lasts 77:40:20: its last event (track 0, tick 268435455) comes at 77:40:20, "
                     "77:40:20 after the one before it; that is longer than the limit of 0:30:00 "
                     "(--max-length SECONDS renders longer songs)"},
        {"overflow.mid", "its last event (track 0, tick 13421772750000)"},
    };
    for (const auto& c : cases) {
        options.midi = folder.file(c.file);
        std::string messages;
        EXPECT_EQ(render(messages), 1) << c.file;
        EXPECT_NE(messages.find(c.cause), std::string::npos) << c.file << ": " << messages;
        EXPECT_FALSE(fs::exists(options.out)) << c.file;
        EXPECT_FALSE(fs::exists(options.out + ".part")) << c.file;
    }
}

TEST(SongLength, FramesWithinTheLimitAndTheLimitItself) {
    const auto song = [](double lastSeconds) {
        TimedMidiMessage message;
        message.seconds = lastSeconds;
        return std::vector<TimedMidiMessage>{TimedMidiMessage{}, message};
    };
    const double inf = std::numeric_limits<double>::infinity();
    const struct {
        double last, tail, rate, limit;
        std::int64_t frames; // -1: refused
    } cases[] = {
        {1799.0, 1.0, 44100, kDefaultMaxSongSeconds, 79'380'000},
        {1799.5, 0.25, 48000, kDefaultMaxSongSeconds, 86'388'000},
        {1799.0, 1.5, 44100, kDefaultMaxSongSeconds, -1},
        {1799.0, 1.5, 44100, 3600, 79'402'050},               // a raised limit
        {1e6, 0.0, 44100, 1e9, -1},                           // never beyond a week
        {7 * 24 * 3600.0, 0.0, 384000, 1e9, 232'243'200'000}, // a week at the highest rate
        {inf, 2.0, 44100, kMaxSongSecondsLimit, -1},
        {std::nan(""), 2.0, 44100, kMaxSongSecondsLimit, -1},
        {0.0, 0.0, 44100, kDefaultMaxSongSeconds, 0},
    };
    for (const auto& c : cases) {
        std::int64_t frames = 0;
        std::string error;
        EXPECT_EQ(songFrames(song(c.last), c.tail, c.rate, c.limit, frames, error), c.frames >= 0) << c.last;
        EXPECT_EQ(frames, std::max<std::int64_t>(c.frames, 0)) << c.last;
        EXPECT_EQ(error.empty(), c.frames >= 0) << c.last;
    }
}

// Long renders show their progress; the file is a float WAV with the format's cbSize and its frame count.
TEST_F(RenderTest, ProgressForALongSongAndAStandardFloatWave) {
    // A note held for 38 s (36480 ticks at 480 a quarter and 120 BPM), then the 0.5-s tail.
    writeBytes(folder.file("long.mid"),
               midiSong(480, {0x00, 0x90, 60, 127, 0x82, 0x9D, 0x00, 0x80, 60, 0, 0x00, 0xFF, 0x2F, 0x00}));
    options.midi = folder.file("long.mid");
    options.sampleRate = 8000;
    options.blockSize = 8192;
    std::ostringstream progress;
    options.progress = &progress;
    std::string messages;
    ASSERT_EQ(render(messages), 0) << messages;
    EXPECT_NE(progress.str().find("rendering 38.5 of 38.5 s (100 %)\n"), std::string::npos) << progress.str();

    std::ifstream in(options.out, std::ios::binary);
    unsigned char header[96];
    in.read(reinterpret_cast<char*>(header), sizeof header);
    // The room for an RF64 file's 64-bit sizes comes first, as a chunk readers skip.
    EXPECT_EQ(std::string(reinterpret_cast<char*>(header + 12), 4), "JUNK");
    const unsigned char* fmt = header + 12 + 8 + (header[16] | header[17] << 8);
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(fmt), 4), "fmt ");
    EXPECT_EQ(fmt[4] | fmt[5] << 8, 18);  // fmt chunk size: with its cbSize
    EXPECT_EQ(fmt[8] | fmt[9] << 8, 3);   // IEEE float
    EXPECT_EQ(fmt[10], 8);                // channels
    EXPECT_EQ(fmt[24] | fmt[25] << 8, 0); // cbSize: no extension
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(fmt + 26), 4), "fact");
    EXPECT_EQ(readWave(options.out).info.channels, 8);
}

// The frames of an output pair where sound starts after silence.
std::vector<sf_count_t> onsets(const Wave& wave, int channel) {
    std::vector<sf_count_t> found;
    for (sf_count_t i = 0; i < wave.info.frames; ++i) {
        if (wave.at(i, channel) != 0.0f && (i == 0 || wave.at(i - 1, channel) == 0.0f)) {
            found.push_back(i);
        }
    }
    return found;
}

// Notes take effect at their own frames, and the control ticks lie on a grid that blocks do not move: the
// same song renders to the same audio in blocks of any size. It covers a tick on a block's last frame (0.8 s
// at 48 kHz is frame 38400, a tick and a boundary of 32- and 512-frame blocks), notes on a tick's frame and
// one frame after it, and four slots sounding together, one of them through a resonant filter. (Two resonant
// filters sounding at once would draw the shared jitter voice by voice in each render call, which does depend
// on where blocks split a tick.)
TEST_F(RenderTest, TheSameSongRendersIdenticallyWhateverTheBlockSize) {
    Program program = test::testProgram();
    for (int slot = 25; slot <= 27; ++slot) {
        program.selections[slot] = program.selections[24];
        writeSlotDefaults(program, slot);
        program.setParam(slot, Outpu, static_cast<float>(slot - 24));
    }
    program.setParam(25, FltAc, 1.0f);
    program.setParam(25, Cutof, 0.4f);
    program.setParam(25, Reson, 0.8f);
    program.setParam(26, Rever, 1.0f);
    program.setParam(27, PbMde, 1.0f);
    writeBytes(folder.file("song.fxp"), programFileBytes(program));
    // Each slot's notes lie at least 40 ms apart, so that every note starts from silence on its pair.
    const std::vector<SongNote> notes = {
        {0, 60, 100},   {1, 61, 60},     {2, 62, 50},     {3, 63, 40},     {192, 60, 48},  {193, 61, 96},
        {250, 62, 40},  {251, 63, 40},   {384, 60, 77},   {479, 61, 10},   {480, 62, 120}, {481, 63, 33},
        {960, 61, 200}, {1000, 60, 30},  {1111, 62, 90},  {1249, 63, 60},  {1536, 60, 50}, {1536, 62, 50},
        {1537, 63, 50}, {1700, 60, 200}, {1823, 63, 100}, {2000, 62, 100}, {2047, 61, 50},
    };
    writeBytes(folder.file("song.mid"), songOfNotes(notes));
    options.tailSeconds = 0.1;

    MidiSong song;
    std::string error;
    ASSERT_TRUE(readMidiFile(folder.file("song.mid"), song, error)) << error;
    const std::vector<TimedMidiMessage> messages = scheduleMidiSong(song);

    for (const double rate : {44100.0, 48000.0, 96000.0}) {
        SCOPED_TRACE(rate);
        options.sampleRate = rate;
        std::vector<float> first;
        for (const int block : {4096, 512, 499, 32, 1}) {
            SCOPED_TRACE(block);
            options.blockSize = block;
            std::string text;
            ASSERT_EQ(render(text), 0) << text;
            const Wave wave = readWave(options.out);
            ASSERT_EQ(wave.info.channels, 8);
            if (first.empty()) {
                first = wave.samples;
                continue;
            }
            ASSERT_EQ(wave.samples.size(), first.size());
            for (std::size_t i = 0; i < first.size(); ++i) {
                ASSERT_EQ(wave.samples[i], first[i]) << "frame " << i / 8 << ", output " << i % 8;
            }
        }

        // Each slot's onsets against its note-ons: every note sounds from its own frame.
        Wave wave;
        wave.info.channels = 8;
        wave.info.frames = static_cast<sf_count_t>(first.size() / 8);
        wave.samples = first;
        for (int slot = 0; slot < 4; ++slot) {
            std::vector<sf_count_t> expected;
            for (const TimedMidiMessage& m : messages) {
                if (m.bytes[0] == 0x90 && m.bytes[1] == 60 + slot) {
                    expected.push_back(std::llround(m.seconds * rate));
                }
            }
            const std::vector<sf_count_t> found = onsets(wave, 2 * slot);
            ASSERT_EQ(found.size(), expected.size()) << "slot " << 24 + slot;
            for (std::size_t n = 0; n < found.size(); ++n) {
                EXPECT_EQ(found[n], expected[n]) << "slot " << 24 + slot << ", note " << n;
            }
        }
    }
}

// The transport the plug-in sees: playing from the song's start at each block's position, with the tempo
// map's tempo at the block's first frame (120 BPM, then 100 BPM from 1 s on), or the tempo given.
TEST_F(RenderTest, ThePluginSeesThePlayingSongWithItsTempoMap) {
    // 480 ticks a quarter: a note at 0, a tempo of 100 BPM after two quarters at 120 (1 s), its end a
    // quarter (0.6 s) later.
    writeBytes(folder.file("tempo.mid"),
               midiSong(480, {0x00, 0x90, 60,   100,  0x87, 0x40, 0xFF, 0x51, 0x03, 0x09, 0x27,
                              0xC0, 0x83, 0x60, 0x80, 60,   0,    0x00, 0xFF, 0x2F, 0x00}));
    options.plugin = KUVARO_TIME_PROBE_PATH;
    options.program.clear();
    options.midi = folder.file("tempo.mid");
    options.sampleRate = 48000.0;
    options.blockSize = 100;
    options.tailSeconds = 0.1;
    for (const double forced : {0.0, 90.0}) {
        SCOPED_TRACE(forced);
        options.tempo = forced;
        std::string messages;
        ASSERT_EQ(render(messages), 0) << messages;
        const Wave wave = readWave(options.out);
        ASSERT_EQ(wave.info.channels, 4);
        ASSERT_EQ(wave.info.frames, 48000 + 28800 + 1 + 4800) << "to the last event's frame, then the tail";
        for (sf_count_t i = 0; i < wave.info.frames; ++i) {
            const double blockStart = static_cast<double>(i / 100 * 100);
            const float tempo = forced > 0.0 ? 90.0f : (blockStart < 48000.0 ? 120.0f : 100.0f);
            ASSERT_EQ(wave.at(i, 0), tempo) << "frame " << i;
            const int flags = kVstTransportPlaying | kVstTempoValid | (i < 100 ? kVstTransportChanged : 0);
            ASSERT_EQ(wave.at(i, 1), static_cast<float>(flags)) << "frame " << i;
            ASSERT_EQ(wave.at(i, 2), static_cast<float>(i)) << "frame " << i;
        }
    }
    // After the render the host has no transport to report.
    EXPECT_EQ(hostCallback(nullptr, audioMasterGetTime, 0, kVstTempoValid, nullptr, 0.0f), 0);
}

// Offline, with Host tempo on, the render waits for the slots' conversion to the song's tempo: the 0.1 s
// sample recorded at 120 BPM plays 0.12 s at 100 BPM, and the render is the same every time.
TEST_F(RenderTest, HostTempoOfflineConvertsBeforeTheBlockAndRendersTheSameEveryTime) {
    Program program = test::testProgram();
    program.setParam(24, PbMde, 1.0f);
    std::vector<unsigned char> chunk(sizeof program);
    std::memcpy(chunk.data(), &program, sizeof program);
    chunk.insert(chunk.end(), {'K', 'V', 'X', 'T', 1, 0, 0, 0, 4, 0, 0, 0, 1, 0, 0, 0});
    writeBytes(folder.file("follow.chunk"), chunk);
    options.program.clear();
    options.chunk = folder.file("follow.chunk");
    // 480 ticks a quarter at 100 BPM: the one-shot at 1.2 s (two quarters), its note-off two quarters later.
    writeBytes(folder.file("slow.mid"),
               midiSong(480, {0x00, 0xFF, 0x51, 0x03, 0x09, 0x27, 0xC0, 0x87, 0x40, 0x90, 60,
                              100,  0x87, 0x40, 0x80, 60,   0,    0x00, 0xFF, 0x2F, 0x00}));
    options.midi = folder.file("slow.mid");
    options.tailSeconds = 0.5;
    std::vector<float> first;
    for (const int block : {512, 64}) {
        options.blockSize = block;
        std::string messages;
        ASSERT_EQ(render(messages), 0) << messages;
        const Wave wave = readWave(options.out);
        std::vector<sf_count_t> sounding;
        for (sf_count_t i = 0; i < wave.info.frames; ++i) {
            if (wave.at(i, 0) != 0.0f) {
                sounding.push_back(i);
            }
        }
        ASSERT_FALSE(sounding.empty());
        EXPECT_EQ(sounding.front(), 52920) << "the note's frame";
        const double length = static_cast<double>(sounding.back() - sounding.front() + 1);
        EXPECT_NEAR(length, 5292.0, 60.0) << "4410 frames at 120 BPM, converted to 100 BPM";
        if (first.empty()) {
            first = wave.samples;
        } else {
            EXPECT_TRUE(wave.samples == first) << "the same render whatever the block size";
        }
    }
}

TEST(RenderOptions, CommandLine) {
    const char* args[] = {"K.so",  "--midi",    "a.mid", "--out",        "o.wav", "--rate",
                          "48000", "--block",   "64",    "--outputs",    "mix",   "--tail",
                          "1.5",   "--content", "lib",   "--max-length", "7200"};
    RenderOptions options;
    EXPECT_EQ(options.maxSeconds, kDefaultMaxSongSeconds);
    std::string error;
    ASSERT_TRUE(parseRenderOptions(17, const_cast<char**>(args), options, error)) << error;
    EXPECT_EQ(options.maxSeconds, 7200.0);
    EXPECT_EQ(options.sampleRate, 48000.0);
    EXPECT_EQ(options.blockSize, 64);
    EXPECT_TRUE(options.mixdown);
    EXPECT_EQ(options.tailSeconds, 1.5);
    EXPECT_EQ(options.contentDir, "lib");
    EXPECT_EQ(options.tempo, 0.0) << "the song's own tempo map unless given";
    const char* tempoArgs[] = {"K.so", "--midi", "a.mid", "--out", "o.wav", "--tempo", "97.5"};
    RenderOptions timed;
    ASSERT_TRUE(parseRenderOptions(7, const_cast<char**>(tempoArgs), timed, error)) << error;
    EXPECT_EQ(timed.tempo, 97.5);

    const std::vector<std::vector<const char*>> bad = {
        {"K.so", "--midi", "a.mid"},                              // no output
        {"K.so", "--midi", "a.mid", "--out", "o", "--rate", "0"}, // no rate
        {"K.so", "--midi", "a.mid", "--out", "o", "--block", "7.5"},
        {"K.so", "--midi", "a.mid", "--out", "o", "--outputs", "4"},
        {"K.so", "--midi", "a.mid", "--out", "o", "--program", "p", "--chunk", "c"},
        {"K.so", "--midi", "a.mid", "--out", "o", "--bogus"},
        {"K.so", "--midi", "a.mid", "--out", "o", "--max-length", "0"},
        {"K.so", "--midi", "a.mid", "--out", "o", "--max-length", "1e9"},
        {"K.so", "--midi", "a.mid", "--out", "o", "--tempo", "0"},
        {"K.so", "--midi", "a.mid", "--out", "o", "--tempo", "fast"},
        {"K.so", "--midi", "a.mid", "--out", "o", "--tempo"},
        {"K.so", "--midi"},
    };
    for (const auto& line : bad) {
        RenderOptions o;
        EXPECT_FALSE(
            parseRenderOptions(static_cast<int>(line.size()), const_cast<char**>(line.data()), o, error))
            << line.size();
        EXPECT_FALSE(error.empty());
    }
}

} // namespace
} // namespace kuvaro::host
