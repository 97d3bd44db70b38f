// SPDX-License-Identifier: GPL-2.0-or-later
// The control ticks on the song's timeline: where the grid puts them, which host times lay it, and that a
// song renders the same whatever its blocks and whatever ran before it.
#include "engine/TickGrid.h"
#include "engine/EngineFixture.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace kuvaro::test {
namespace {

HostTime playingAt(double position) {
    HostTime time;
    time.flags = HostTime::kPlaying | HostTime::kSamplePositionValid;
    time.samplePosition = position;
    return time;
}

TEST(TickGrid, TickKFallsOnTheFirstFrameAtOrAfterKMilliseconds) {
    const std::int64_t rate44 = gridRate(44100.0f);
    EXPECT_EQ(rate44, 44100000);
    EXPECT_EQ(songTickFrame(0, rate44), 0);
    EXPECT_EQ(songTickFrame(1, rate44), 45);
    EXPECT_EQ(songTickFrame(10, rate44), 441);
    EXPECT_EQ(songTickFrame(11, rate44), 486);
    EXPECT_EQ(songTickFrame(3, gridRate(48000.0f)), 144);
    // The first tick from a frame, for every frame of a stretch, at rates with and without a fraction.
    for (float rate : {44100.0f, 48000.0f, 96000.0f, 22050.5f, 1000.0f, 1536000.0f}) {
        const std::int64_t r = gridRate(rate);
        for (std::int64_t frame :
             {std::int64_t{0}, std::int64_t{1}, std::int64_t{44}, std::int64_t{45}, std::int64_t{441},
              std::int64_t{442}, std::int64_t{123456789}, kLastSongFrame - 1, kLastSongFrame}) {
            const std::int64_t k = firstSongTickFrom(frame, r);
            EXPECT_GE(songTickFrame(k, r), frame) << rate << " Hz, frame " << frame;
            if (k > 0) {
                EXPECT_LT(songTickFrame(k - 1, r), frame) << rate << " Hz, frame " << frame;
            }
        }
    }
}

TEST(TickGrid, OnlyAPlayingTransportWithAUsablePositionLaysTheGrid) {
    EXPECT_EQ(songFrameOf(playingAt(0.0)), 0);
    EXPECT_EQ(songFrameOf(playingAt(1000.4)), 1000);
    EXPECT_EQ(songFrameOf(playingAt(1000.6)), 1001);
    EXPECT_EQ(songFrameOf(HostTime{}), -1);
    HostTime stopped = playingAt(500.0);
    stopped.flags = HostTime::kSamplePositionValid;
    EXPECT_EQ(songFrameOf(stopped), -1);
    HostTime noPosition = playingAt(500.0);
    noPosition.flags = HostTime::kPlaying;
    EXPECT_EQ(songFrameOf(noPosition), -1);
    for (double bad : {-1.0, -1e-3, std::nan(""), std::numeric_limits<double>::infinity(), 1e300,
                       static_cast<double>(kLastSongFrame) * 2.0}) {
        EXPECT_EQ(songFrameOf(playingAt(bad)), -1) << bad;
    }
}

TEST(TickGrid, BlocksOnTheGridTickOnItsFramesAndRelayItOnARelocation) {
    EngineFixture fx;
    fx.clearOutputs(100);
    fx.engine->process(fx.outputs(), 100, playingAt(0.0)); // ticks at 0, 45, 89; the next at 133
    EXPECT_EQ(fx.engine->tickCountdown(), 33.0f);
    fx.engine->process(fx.outputs(), 100, playingAt(1000.0)); // a jump: ticks at 1015, 1059; next 1103
    EXPECT_EQ(fx.engine->tickCountdown(), 3.0f);
    fx.engine->process(fx.outputs(), 100, playingAt(0.0)); // back to the start
    EXPECT_EQ(fx.engine->tickCountdown(), 33.0f);
    // Stopped, the grid runs on from where the last block left it: this block is frames 100..199.
    fx.engine->process(fx.outputs(), 100);
    EXPECT_EQ(fx.engine->tickCountdown(), 21.0f) << "ticks at 133 and 177, the next at 221";
}

// A short song of notes and controllers on several slots.
struct SongEvent {
    std::int64_t frame;
    int status, data1, data2;
};

constexpr SongEvent kSong[] = {
    {3, 0x90, 60, 100},  {50, 0xB0, 7, 90},    {77, 0x90, 61, 127}, {130, 0x80, 60, 0},  {131, 0xB0, 74, 30},
    {400, 0x90, 62, 64}, {401, 0x90, 60, 127}, {777, 0x80, 61, 0},  {1000, 0x80, 62, 0}, {1200, 0x80, 60, 0},
};
constexpr std::int64_t kSongLength = 1600;

// Renders the song after `silentBlocks` blocks of 37 frames without a transport, in blocks whose sizes
// cycle through `sizes`, the host's transport reporting the song's position.
std::vector<float> renderSong(int silentBlocks, std::initializer_list<std::int32_t> sizes, float rate) {
    EngineFixture fx;
    fx.engine->setSampleRate(rate);
    for (int slot = 24; slot < 27; ++slot) {
        fx.loadSlot(slot, SampleShape{4000, slot == 25, 44100, static_cast<std::uint32_t>(slot)});
        fx.setParam(slot, Attac, 0.15f);
        fx.setParam(slot, Relea, 0.15f);
    }
    fx.setParam(25, FltAc, 1.0f);
    fx.clearOutputs(37);
    for (int b = 0; b < silentBlocks; ++b) {
        fx.engine->process(fx.outputs(), 37);
    }
    std::vector<float> song;
    std::size_t next = 0;
    std::int64_t position = 0;
    for (std::size_t b = 0; position < kSongLength; ++b) {
        const std::int32_t frames = static_cast<std::int32_t>(
            std::min<std::int64_t>(*(sizes.begin() + b % sizes.size()), kSongLength - position));
        MidiList list;
        for (; next < std::size(kSong) && kSong[next].frame < position + frames; ++next) {
            list.add(static_cast<std::int32_t>(kSong[next].frame - position), kSong[next].status,
                     kSong[next].data1, kSong[next].data2);
        }
        fx.engine->processMidi(list.messages(), list.count());
        fx.clearOutputs(frames);
        fx.engine->process(fx.outputs(), frames, playingAt(static_cast<double>(position)));
        song.insert(song.end(), fx.output(0).begin(), fx.output(0).end());
        position += frames;
    }
    return song;
}

TEST(TickGrid, ASongRendersTheSameWhateverItsBlocksAndWhatRanBefore) {
    for (float rate : {44100.0f, 48000.0f, 96000.0f}) {
        const std::vector<float> first = renderSong(0, {64}, rate);
        float peak = 0.0f;
        for (float v : first) {
            peak = std::max(peak, std::fabs(v));
        }
        ASSERT_GT(peak, 0.01f) << "the song sounds";
        EXPECT_EQ(renderSong(17, {1, 200, 33, 512}, rate), first) << rate << " Hz, after 17 blocks";
        EXPECT_EQ(renderSong(1000, {7, 128}, rate), first) << rate << " Hz, after 1000 blocks";
    }
}

} // namespace
} // namespace kuvaro::test
