// SPDX-License-Identifier: GPL-2.0-or-later
#include "host/MidiFile.h"
#include "support/MidiBytes.h"

#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace kuvaro::host {
namespace {

using Bytes = test::MidiBytes;
using test::appendBytes;
using test::appendTrack;
using test::midiHeader;

// The tempo events sit in track 0 and the notes in track 1, so the expected times come out only if
// scheduling applies one tempo map across all tracks.
TEST(MidiFile, FormatOneWithRunningStatusAndTempoChange) {
    Bytes file = midiHeader(1, 2, 480);
    // Track 0: tempo 120 BPM, at tick 960 tempo 60 BPM.
    appendTrack(file, {0x00, 0xFF, 0x51, 0x03, 0x07, 0xA1, 0x20, 0x87, 0x40, 0xFF, 0x51, 0x03, 0x0F, 0x42,
                       0x40, 0x00, 0xFF, 0x2F, 0x00});
    // Track 1: note-on 60 at 0, running status note-on 64 (velocity 0 = off) at 480, note 62 at 1440.
    appendTrack(file, {0x00, 0x90, 60, 100, 0x83, 0x60, 64, 0, 0x87, 0x40, 62, 90, 0x00, 0xFF, 0x2F, 0x00});
    MidiSong song;
    std::string error;
    ASSERT_TRUE(readMidiFile(file, song, error)) << error;
    EXPECT_EQ(song.format, 1);
    ASSERT_EQ(song.tracks.size(), 2u);
    // The end-of-track event is not kept among the events, so only the three channel messages
    // count.
    ASSERT_EQ(song.tracks[1].events.size(), 3u);
    // The bytes 64, 0 carry no status of their own; the reader fills in 0x90 from the event
    // before. A note-on with velocity 0 keeps that status and is not rewritten to 0x80.
    EXPECT_EQ(song.tracks[1].events[1].status, 0x90);
    EXPECT_EQ(song.tracks[1].events[1].data1, 64);

    const std::vector<TimedMidiMessage> messages = scheduleMidiSong(song);
    ASSERT_EQ(messages.size(), 3u);
    EXPECT_DOUBLE_EQ(messages[0].seconds, 0.0);
    // 480 ticks are one quarter, 0.5 s at 120 BPM.
    EXPECT_DOUBLE_EQ(messages[1].seconds, 0.5);
    // 960 ticks at 120 BPM (1 s), then 480 at 60 BPM (1 s).
    EXPECT_DOUBLE_EQ(messages[2].seconds, 2.0);
    EXPECT_EQ(messages[2].bytes[1], 62);

    const std::vector<TempoChange> map = songTempoMap(song);
    ASSERT_EQ(map.size(), 2u);
    EXPECT_DOUBLE_EQ(map[0].seconds, 0.0);
    EXPECT_DOUBLE_EQ(map[0].bpm, 120.0);
    EXPECT_DOUBLE_EQ(map[1].seconds, 1.0);
    EXPECT_DOUBLE_EQ(map[1].bpm, 60.0);
    // A tempo change counts from its own time on, inclusive, and the last one holds without end.
    EXPECT_DOUBLE_EQ(tempoAt(map, 0.999), 120.0);
    EXPECT_DOUBLE_EQ(tempoAt(map, 1.0), 60.0);
    EXPECT_DOUBLE_EQ(tempoAt(map, 50.0), 60.0);
    // Quarter notes: two a second for the first second, then one.
    for (const auto& [seconds, beats] : {std::pair{0.0, 0.0}, {0.5, 1.0}, {1.0, 2.0}, {3.5, 4.5}}) {
        // For 3.5 s: 2 beats in the first second, then 2.5 s at 60 BPM add 2.5, giving 4.5.
        EXPECT_DOUBLE_EQ(beatsAt(map, seconds), beats) << seconds;
    }
}

// 120 BPM until a file's first tempo event and throughout a file without one; of two at one tick the later
// wins.
TEST(MidiFile, TempoMapWithoutAndWithLateTempoEvents) {
    MidiSong plain;
    std::string error;
    ASSERT_TRUE(
        readMidiFile(test::midiSong(480, {0x00, 0x90, 60, 100, 0x00, 0xFF, 0x2F, 0x00}), plain, error))
        << error;
    const std::vector<TempoChange> none = songTempoMap(plain);
    // Without a tempo event the map still has one entry, the default, so lookups always find a
    // tempo.
    ASSERT_EQ(none.size(), 1u);
    EXPECT_DOUBLE_EQ(tempoAt(none, 0.0), 120.0);
    EXPECT_DOUBLE_EQ(tempoAt(none, 1e6), 120.0);

    // At tick 480 (0.25 s at 120 BPM) 75 BPM, then 150 BPM at the same tick.
    MidiSong late;
    // The delta 0x83 0x60 is 3 * 128 + 96 = 480 ticks, half a quarter at this division of 960. The
    // tempos are microseconds a quarter: 0x0C3500 is 800000 (75 BPM) and 0x061A80 is 400000 (150
    // BPM).
    ASSERT_TRUE(readMidiFile(test::midiSong(960, {0x83, 0x60, 0xFF, 0x51, 0x03, 0x0C, 0x35, 0x00, 0x00, 0xFF,
                                                  0x51, 0x03, 0x06, 0x1A, 0x80, 0x00, 0xFF, 0x2F, 0x00}),
                             late, error))
        << error;
    const std::vector<TempoChange> map = songTempoMap(late);
    // The default entry at 0 and one for tick 480: the 75 BPM event that was overruled leaves no
    // entry of its own.
    ASSERT_EQ(map.size(), 2u);
    EXPECT_DOUBLE_EQ(map[1].seconds, 0.25);
    EXPECT_DOUBLE_EQ(map[1].bpm, 150.0);
    EXPECT_DOUBLE_EQ(tempoAt(map, 0.2), 120.0);
    EXPECT_DOUBLE_EQ(beatsAt(map, 0.25), 0.5);
    // 0.5 beats up to the change, then one second at 150 BPM adds 2.5.
    EXPECT_DOUBLE_EQ(beatsAt(map, 1.25), 3.0);
    EXPECT_DOUBLE_EQ(beatsAt(none, 10.0), 20.0);
}

TEST(MidiFile, FormatZeroSysexAndUnknownChunks) {
    Bytes file = midiHeader(0, 1, 96);
    appendBytes(file, {'X', 'Y', 'Z', 'W', 0, 0, 0, 2, 1, 2}); // unknown chunk, skipped
    // The SysEx event gives its length, 3, which covers the closing 0xF7. A program change has one
    // data byte, so the 0x60 after 0x05 is already the next delta, 96 ticks. The track ends
    // without an end-of-track event and is still accepted.
    appendTrack(file, {0x00, 0xF0, 0x03, 0x7E, 0x7F, 0xF7, 0x00, 0xC0, 0x05, 0x60, 0xE0, 0x00, 0x40, 0x00,
                       0xB3, 7, 127});
    MidiSong song;
    std::string error;
    ASSERT_TRUE(readMidiFile(file, song, error)) << error;
    const std::vector<TimedMidiMessage> messages = scheduleMidiSong(song);
    // Program change, pitch bend and controller; the SysEx event is not scheduled.
    ASSERT_EQ(messages.size(), 3u);
    EXPECT_EQ(messages[0].bytes[0], 0xC0);
    EXPECT_EQ(messages[0].bytes[1], 5);
    EXPECT_DOUBLE_EQ(messages[1].seconds, 0.5); // 96 ticks at the default 120 BPM
    EXPECT_EQ(messages[2].bytes[0], 0xB3);
}

TEST(MidiFile, DamagedFilesAreRefusedWithAReason) {
    // 14 header bytes, then the track's tag at offset 14 and its big-endian length at 18; the
    // cases below damage copies by these offsets.
    const Bytes good = [] {
        Bytes file = midiHeader(0, 1, 480);
        appendTrack(file, {0x00, 0x90, 60, 100, 0x00, 0xFF, 0x2F, 0x00});
        return file;
    }();
    struct Case {
        const char* what;
        Bytes bytes;
        const char* reason;
    };
    Bytes hugeTrack = good;
    hugeTrack[18] = 0x7F; // track length near 2 GiB
    // The length field still counts the five bytes cut off here.
    Bytes truncated(good.begin(), good.end() - 5);
    Bytes noStatus = midiHeader(0, 1, 480);
    // 60 stands where a status byte is due, and no earlier event supplies one.
    appendTrack(noStatus, {0x00, 60, 100});
    Bytes longDelta = midiHeader(0, 1, 480);
    // A delta time has at most four bytes; the fourth here still has its continuation bit set.
    appendTrack(longDelta, {0xFF, 0xFF, 0xFF, 0xFF, 0x7F, 0x90, 60, 1});
    Bytes badData = midiHeader(0, 1, 480);
    // Data bytes end at 0x7F; 0x80 has the top bit that marks a status byte.
    appendTrack(badData, {0x00, 0x90, 60, 0x80});
    Bytes missingTracks = midiHeader(1, 3, 480);
    appendTrack(missingTracks, {0x00, 0xFF, 0x2F, 0x00});
    const Case cases[] = {
        {"empty", {}, "not a Standard MIDI File"},
        {"header only", Bytes(good.begin(), good.begin() + 10), "truncated MIDI file header"},
        {"huge track length", hugeTrack, "claims"},
        {"truncated track", truncated, "claims"},
        {"data without status", noStatus, "running status"},
        {"five-byte delta", longDelta, "delta time"},
        {"status byte as data", badData, "invalid channel message"},
        {"fewer tracks than announced", missingTracks, "announces 3 tracks"},
        {"division 0", midiHeader(0, 0, 0), "division"},
        {"format 3", midiHeader(3, 0, 480), "format 3"},
    };
    for (const Case& c : cases) {
        MidiSong song;
        std::string error;
        EXPECT_FALSE(readMidiFile(c.bytes, song, error)) << c.what;
        // The reason is matched as a part of the message, so the wording around it may change.
        EXPECT_NE(error.find(c.reason), std::string::npos) << c.what << ": " << error;
    }
    MidiSong song;
    std::string error;
    EXPECT_FALSE(readMidiFile(std::string("/no/such/file.mid"), song, error));
    EXPECT_NE(error.find("cannot open"), std::string::npos);
}

// However large the file, what it holds in memory is bounded by the number of events kept.
TEST(MidiFile, MoreEventsThanAnySongHasAreRefused) {
    // Both sides of the limit: exactly kMaxMidiEvents must pass and one more must fail.
    for (const std::size_t events : {kMaxMidiEvents, kMaxMidiEvents + 1}) {
        Bytes body = {0x00, 0xC0, 0x05}; // a program change, then the same by running status
        body.reserve(3 + 2 * events);
        // Starts at 1 because the body already holds the first event.
        for (std::size_t i = 1; i < events; ++i) {
            appendBytes(body, {0x00, 0x05});
        }
        Bytes file = midiHeader(0, 1, 480);
        appendTrack(file, body);
        MidiSong song;
        std::string error;
        const bool accepted = readMidiFile(file, song, error);
        EXPECT_EQ(accepted, events == kMaxMidiEvents) << events;
        if (accepted) {
            EXPECT_EQ(song.tracks[0].events.size(), kMaxMidiEvents);
        } else {
            // The limit is spelled out in this text, so a change to kMaxMidiEvents has to be made
            // here too.
            EXPECT_NE(error.find("more than 1048576 events at byte"), std::string::npos) << error;
        }
    }
}

TEST(MidiFile, SmpteTiming) {
    // The division's high byte 0xE7 is -25 as a signed byte, the negative frame rate; the low byte
    // 0x28 is 40.
    Bytes file = midiHeader(0, 1, 0xE728); // 25 frames per second, 40 ticks per frame: 1000 ticks a second
    appendTrack(file, {0x87, 0x68, 0x90, 60, 100}); // at tick 1000
    MidiSong song;
    std::string error;
    ASSERT_TRUE(readMidiFile(file, song, error)) << error;
    const std::vector<TimedMidiMessage> messages = scheduleMidiSong(song);
    ASSERT_EQ(messages.size(), 1u);
    // Tempo plays no part in this timing: 1000 ticks at 1000 a second.
    EXPECT_DOUBLE_EQ(messages[0].seconds, 1.0);
}

} // namespace
} // namespace kuvaro::host
