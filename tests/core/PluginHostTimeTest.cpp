// SPDX-License-Identifier: GPL-2.0-or-later
// Time through the built plug-in's entry point: every note on its own frame at every rate and block size, a
// song moved by n frames moving its notes by exactly n, the same render whatever ran before the song, and
// what the plug-in asks of a host's time and makes of bad answers.
#include "TimeHost.h"
#include "host/HostedPlugin.h"
#include "support/HostTimeMaterial.h"
#include "support/OneMidiEvent.h"
#include "support/TempFolder.h"
#include "support/TestLibrary.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <limits>
#include <vector>

namespace kuvaro::test {
namespace {

// Renders songs through the built plug-in and compares the frames at which its outputs sound. A
// test first calls start, which replaces the instance and loads a program; renderSong then walks a
// SongEvent list block by block, sending the events of a block, setting the host's position and
// rendering. The TimeHost member is shared state: its position and its willingness to answer stay
// as last set until a test changes them. Rendered blocks are appended to an Outputs value, so an
// index in it is a frame counted from the first block rendered into it.
struct SongEvent {
    std::int64_t frame;
    int status, data1, data2;
};

using Outputs = std::vector<std::vector<float>>; // eight outputs, frame by frame

// The frames where an output starts to sound after silence.
std::vector<int> onsets(const std::vector<float>& output) {
    std::vector<int> found;
    for (std::size_t i = 0; i < output.size(); ++i) {
        // The comparison with zero is exact, so one zero sample inside a sound starts a new onset:
        // {0, 0.5, 0, 0.2} gives 1 and 3. A sound already present at frame 0 counts too.
        if (output[i] != 0.0f && (i == 0 || output[i - 1] == 0.0f)) {
            found.push_back(static_cast<int>(i));
        }
    }
    return found;
}

class PluginHostTimeTest : public ::testing::Test {
protected:
    void SetUp() override {
        std::filesystem::create_directories(folder.file("content"));
        // The library must be in place before start creates an instance. The final 1 of setenv
        // lets this path replace a value the variable already has.
        ASSERT_TRUE(writeTestLibrary(folder.file("content")));
        ::setenv("KUVARO_CONTENT_PATH", (folder.file("content") + "/").c_str(), 1);
    }

    // A fresh instance at `rate` with the program, resumed.
    void start(float rate, const Program& program) {
        // Dropping the old instance first means that no voice or controller value carries over
        // into the new one.
        plugin.destroy();
        ASSERT_TRUE(plugin.create(KUVARO_PLUGIN_PATH, TimeHost::callback)) << plugin.error();
        plugin.open();
        plugin.setSampleRate(rate);
        // No test renders a block longer than this; the largest they use is exactly 1024.
        plugin.setBlockSize(1024);
        std::vector<unsigned char> bytes = programBytes(program);
        ASSERT_EQ(plugin.dispatch(effSetChunk, 0, static_cast<VstIntPtr>(bytes.size()), bytes.data()), 4064);
        plugin.resume();
    }

    // delta counts frames from the start of the next rendered block. The event is a local that
    // ends with this call, so the plug-in must take what it needs from the list during the
    // dispatch.
    void send(int status, int data1, int data2, std::int32_t delta) {
        OneMidiEvent event(status, data1, data2, delta);
        plugin.dispatch(effProcessEvents, 0, 0, event.list());
    }

    // One block of `frames` frames appended to out.
    void renderBlock(std::int32_t frames, Outputs& out) {
        std::vector<std::vector<float>> buffers(8, std::vector<float>(static_cast<std::size_t>(frames)));
        float* pointers[8];
        for (int i = 0; i < 8; ++i) {
            pointers[i] = buffers[static_cast<std::size_t>(i)].data();
        }
        plugin.effect()->processReplacing(plugin.effect(), nullptr, pointers, frames);
        // Gives an empty Outputs its eight channels and changes nothing on later calls, which is
        // what lets blocks accumulate.
        out.resize(8);
        for (int i = 0; i < 8; ++i) {
            out[static_cast<std::size_t>(i)].insert(out[static_cast<std::size_t>(i)].end(),
                                                    buffers[static_cast<std::size_t>(i)].begin(),
                                                    buffers[static_cast<std::size_t>(i)].end());
        }
    }

    // `length` frames of the song in blocks of `block` frames, the transport playing from song frame 0 (or,
    // without a transport, the host answering nothing).
    Outputs renderSong(const std::vector<SongEvent>& song, std::int64_t length, std::int32_t block,
                       bool transport = true) {
        Outputs out;
        host.answers = transport;
        std::size_t next = 0;
        for (std::int64_t position = 0; position < length; position += block) {
            // The last block may be shorter: 44100 frames in blocks of 512 are 86 full blocks and
            // one of 68.
            const std::int32_t frames =
                static_cast<std::int32_t>(std::min<std::int64_t>(block, length - position));
            // The song must be sorted by frame, as next only moves forward; an earlier event
            // listed after a later one could get a negative delta. With blocks of 256, an event at
            // frame 300 goes out at position 256 with delta 44. Events at or beyond length are not
            // sent.
            for (; next < song.size() && song[next].frame < position + frames; ++next) {
                send(song[next].status, song[next].data1, song[next].data2,
                     static_cast<std::int32_t>(song[next].frame - position));
            }
            host.play(static_cast<double>(position));
            renderBlock(frames, out);
        }
        return out;
    }

    // Members are destroyed in reverse order, so the plug-in goes first, while the host it may
    // call and its folder still exist.
    TimeHost host;
    TempFolder folder;
    ScopedEnvironment config{"XDG_CONFIG_HOME", folder.file("config")};
    ScopedEnvironment content{"KUVARO_CONTENT_PATH", folder.file("no-content")};
    host::HostedPlugin plugin;
};

TEST_F(PluginHostTimeTest, AOneShotSoundsFromItsNotesFrameAtEveryRateAndBlockSize) {
    for (const float rate : {44100.0f, 48000.0f, 96000.0f}) {
        // One instance serves all cases of a rate, so each render also follows a transport that
        // has jumped back to 0.
        start(rate, fourSlotProgram(true));
        for (const std::int32_t block : {1, 32, 100, 512, 1024}) {
            for (const std::int64_t time : {0, 1, 43, 44, 45, 47, 48, 95, 100, 511, 512, 513, 1000, 2047}) {
                for (const bool transport : {true, false}) {
                    send(0xB0, 123, 0, 0); // silences the last case's voice at once
                    // Forty frames past the note are enough to see its onset. For time 48 and
                    // blocks of 32, the note goes into the second block with delta 16, and 88
                    // frames are rendered.
                    const Outputs out = renderSong({{time, 0x90, 60, 127}}, time + 40, block, transport);
                    EXPECT_EQ(firstSounding(out[0]), time)
                        << rate << " Hz, blocks of " << block << (transport ? "" : ", no transport");
                }
            }
        }
    }
}

// A song of notes and note-offs on four slots, 1 s at 48 kHz, n frames later.
std::vector<SongEvent> songShiftedBy(std::int64_t n) {
    std::vector<SongEvent> song = {
        {0, 0x90, 60, 127},    {300, 0x90, 61, 100},   {2000, 0x90, 62, 90},   {5000, 0x80, 60, 0},
        {9000, 0x90, 63, 110}, {15000, 0x80, 61, 0},   {20000, 0x90, 60, 64},  {20000, 0x80, 62, 0},
        {26017, 0x80, 63, 0},  {30000, 0x90, 61, 127}, {33333, 0x90, 62, 127}, {38000, 0x80, 60, 0},
        {40000, 0x80, 61, 0},  {41000, 0x80, 62, 0},
    };
    for (SongEvent& event : song) {
        event.frame += n;
    }
    return song;
}

// The same with controllers, which take effect at the control ticks.
std::vector<SongEvent> songWithControllers() {
    std::vector<SongEvent> song = songShiftedBy(0);
    // Both insertions keep the order by frame that renderSong needs. The second position counts
    // the first new event: 1111 lands between 300 and 2000, then 12001 between 9000 and 15000.
    song.insert(song.begin() + 2, SongEvent{1111, 0xB0, 74, 80});
    song.insert(song.begin() + 6, SongEvent{12001, 0xB0, 7, 100});
    return song;
}

TEST_F(PluginHostTimeTest, ASongMovedByNFramesMovesEveryNoteByExactlyN) {
    start(48000.0f, fourSlotProgram(false));
    constexpr std::int64_t kLength = 48000;
    const Outputs base = renderSong(songShiftedBy(0), kLength, 256);
    double worst = 0.0;
    for (std::int64_t n = 1; n <= 47; ++n) {
        // The instance is kept for all shifts, so notes are ended and controllers reset before
        // each render.
        send(0xB0, 123, 0, 0);
        send(0xB0, 121, 0, 0);
        const Outputs moved = renderSong(songShiftedBy(n), kLength + n, 256);
        for (int pair = 0; pair < 4; ++pair) {
            const std::vector<float>& a = base[static_cast<std::size_t>(2 * pair)];
            const std::vector<float>& b = moved[static_cast<std::size_t>(2 * pair)];
            std::vector<int> expected = onsets(a);
            for (int& frame : expected) {
                frame += static_cast<int>(n);
            }
            // Two silent outputs would have equal onset lists and would make signal zero, the
            // divisor below.
            ASSERT_FALSE(expected.empty());
            EXPECT_EQ(onsets(b), expected) << "pair " << pair << ", moved by " << n;
            double signal = 0.0;
            double error = 0.0;
            for (std::size_t i = 0; i < a.size(); ++i) {
                // Compares each base frame with the one n later; the moved render is n frames
                // longer, so the index stays in range.
                const double d = static_cast<double>(b[i + static_cast<std::size_t>(n)]) - a[i];
                signal += static_cast<double>(a[i]) * a[i];
                error += d * d;
            }
            worst = std::max(worst, error / signal);
        }
    }
    // worst is a ratio of energies, hence the factor 10: -60 dB is one millionth. Identical
    // renders give minus infinity, which passes.
    const double decibels = 10.0 * std::log10(worst);
    EXPECT_LT(decibels, -60.0) << "the worst aligned render's difference";
    RecordProperty("worst_difference_db", std::to_string(decibels));
}

TEST_F(PluginHostTimeTest, ASongRendersTheSameWhateverRanBeforeIt) {
    const std::vector<SongEvent> song = songWithControllers();
    Outputs first;
    // The first run has no silence and becomes the reference. The others render 17 * 37 = 629 and
    // 1000 * 37 = 37000 frames beforehand and use other block sizes, so the result must not depend
    // on either.
    const std::pair<int, std::int32_t> runs[] = {{0, 512}, {17, 100}, {1000, 64}};
    for (const auto& [silentBlocks, block] : runs) {
        start(44100.0f, fourSlotProgram(false));
        Outputs silence;
        host.answers = true;
        host.stop();
        for (int b = 0; b < silentBlocks; ++b) {
            host.time.samplePos = 0.0;
            renderBlock(37, silence);
        }
        const Outputs out = renderSong(song, 44100, block);
        if (first.empty()) {
            first = out;
            // Without this, silent renders would all match one another and the test would pass.
            ASSERT_GT(firstSounding(first[0]), -1);
            continue;
        }
        // Exact equality of every sample, unlike the tolerance allowed for moved songs.
        EXPECT_TRUE(out == first) << "after " << silentBlocks << " blocks of silence";
    }
}

TEST_F(PluginHostTimeTest, AsksForTheTimeOnceABlockWithOnlyTheTempoFlag) {
    start(44100.0f, testProgram());
    // Requests made while the instance was being set up are left out of the count.
    const int before = host.requests;
    Outputs out;
    for (int b = 0; b < 5; ++b) {
        renderBlock(64, out);
    }
    EXPECT_EQ(host.requests - before, 5);
    EXPECT_EQ(host.lastFilter, kVstTempoValid);
}

// Bad answers leave a held loop sounding in every block.
TEST_F(PluginHostTimeTest, BadHostTimesKeepTheInstrumentPlaying) {
    start(44100.0f, testProgram());
    send(0x90, 60, 127, 0);
    Outputs out;
    const double bad[] = {-1.0,
                          -44100.0,
                          std::nan(""),
                          std::numeric_limits<double>::infinity(),
                          -std::numeric_limits<double>::infinity(),
                          1e300,
                          1e9};
    for (const bool alternate : {false, true}) {
        host.alternate = alternate;
        for (const double position : bad) {
            host.play(position, std::nan(""));
            renderBlock(100, out);
        }
        host.answers = false;
        renderBlock(100, out);
        host.answers = true;
        // A transport jumping back every block.
        for (int b = 0; b < 20; ++b) {
            // Positions go 0, 50, 0, 50 while each block lasts 100 frames, so the next position is
            // always behind the 100 or 150 that steady play would reach.
            host.play(static_cast<double>(b % 2) * 50.0, 0.0);
            renderBlock(100, out);
        }
    }
    // Checks the first frame of each block from the third on. Each pass renders 7 + 1 + 20 = 28
    // blocks, so two passes give 5600 frames; the note is never released.
    for (std::size_t from = 200; from < out[0].size(); from += 100) {
        EXPECT_EQ(firstSounding(out[0], from), static_cast<int>(from)) << "block at " << from;
    }
}

} // namespace
} // namespace kuvaro::test
