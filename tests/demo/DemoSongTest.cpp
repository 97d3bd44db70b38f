// SPDX-License-Identifier: GPL-2.0-or-later
// The demo song: its program file (header bytes, selections that name files of the written library at the
// song tempo, slot settings) and its MIDI file (chunks, tempo, notes on the user bank held for whole loops).
#include "LibraryFixture.h"
#include "record/ProgramFile.h"

#include "record/SlotParameters.h"
#include "tools/demo/library/FolderTree.h"
#include "tools/demo/song/DemoSong.h"

#include <gtest/gtest.h>

#include <cstring>
#include <map>
#include <set>

namespace kuvaro::demo::test {
namespace {

namespace fs = std::filesystem;

// Reads `count` bytes from `at`, most significant first, for both the program file header and the
// MIDI parser. With count 2, the bytes 0x01 0xE0 give 480. Access goes through at(), so reading
// past the end throws instead of returning stray memory.
std::uint32_t bigEndian(const std::vector<std::uint8_t>& bytes, std::size_t at, int count = 4) {
    std::uint32_t value = 0;
    for (int i = 0; i < count; ++i) {
        value = (value << 8) | bytes.at(at + static_cast<std::size_t>(i));
    }
    return value;
}

// Builds the song with its default preparation. The check is an EXPECT because gtest's ASSERT
// macros need a function that returns void, so a failed build is reported but the program is still
// returned to the caller.
Program demoProgram() {
    Program program;
    std::string error;
    EXPECT_TRUE(songProgram(demoLibrary(), program, error)) << error;
    return program;
}

TEST(DemoProgramFile, HasTheProgramFileHeaderAndTheRecord) {
    const Program program = demoProgram();
    const std::vector<std::uint8_t> file = kuvaro::programFileBytes(program);
    // 60 header bytes plus the 4064-byte record. This is an ASSERT because the checks below read
    // at fixed offsets.
    ASSERT_EQ(file.size(), 4124u);
    EXPECT_EQ(std::memcmp(&file[0], "CcnK", 4), 0);
    // The size field leaves out the first 8 bytes, the magic and the field itself: 4124 - 8 =
    // 4116.
    EXPECT_EQ(bigEndian(file, 4), 4116u);
    EXPECT_EQ(std::memcmp(&file[8], "FPCh", 4), 0);
    EXPECT_EQ(bigEndian(file, 12), 1u);
    EXPECT_EQ(std::memcmp(&file[16], "KUV1", 4), 0);
    EXPECT_EQ(bigEndian(file, 20), 1u);
    EXPECT_EQ(bigEndian(file, 24), 1u);
    EXPECT_STREQ(reinterpret_cast<const char*>(&file[28]), kSongName);
    // The name occupies bytes 28 to 55, and its last byte must stay zero so that the text is
    // terminated.
    EXPECT_EQ(file[55], 0);
    EXPECT_EQ(bigEndian(file, 56), 4064u);
    // The header numbers are big-endian, but the record is the program's memory byte for byte. A
    // change to the layout of Program therefore changes the file too.
    EXPECT_EQ(std::memcmp(&file[60], &program, sizeof program), 0);
}

TEST(DemoProgram, PreparesEveryPartAtTheSongTempo) {
    const Library library = demoLibrary();
    const Program program = demoProgram();
    EXPECT_STREQ(program.name, kSongName);
    for (std::size_t p = 0; p < songParts().size(); ++p) {
        const SongPart& part = songParts()[p];
        SCOPED_TRACE(part.sample);
        const int slot = songSlot(static_cast<int>(p));
        // Both bounds are ASSERTs because the slot indexes the selections right after.
        ASSERT_GE(slot, kUserBankFirst);
        ASSERT_LT(slot, kSlotCount);
        const SlotSelection& s = program.selections[slot];
        EXPECT_TRUE(s.isLoadable());
        // A selection stores positions, not names, so the position is looked up in the library
        // again and must lead back to the part's sample.
        EXPECT_EQ(sampleAt(library, {s.category, s.subCategory, s.sample}).name, part.sample);
        // The point of the demo: every loop is stretched, none plays at the tempo it was made at.
        EXPECT_EQ(s.tempo, static_cast<float>(kSongTempo));
        EXPECT_NE(tempoInName(part.sample), kSongTempo);
        EXPECT_EQ(s.transpose, 0);
        EXPECT_EQ(s.fineTune, 0);
        EXPECT_TRUE(s.stretchMode == 1 || s.stretchMode == 3);
        EXPECT_EQ(s.inversePitch, 0);
        EXPECT_EQ(s.unused0, 0);
        EXPECT_EQ(s.unused1[0] | s.unused1[1] | s.unused1[2], 0);
        EXPECT_GT(program.param(slot, Volum), 0.0f);
        EXPECT_LE(program.param(slot, Volum), 1.0f);
        EXPECT_EQ(program.param(slot, PbMde), part.oneShot ? 1.0f : 0.0f);
        EXPECT_EQ(program.param(slot, Start), 0.0f);
        EXPECT_EQ(program.param(slot, End), 1.0f);
    }
    for (int slot = 0; slot < kSlotCount; ++slot) {
        EXPECT_EQ(program.param(slot, Outpu), 0.0f) << slot;
        // Slots before the user bank and from the one after the last part onwards must look
        // untouched: an empty selection and default parameters. The output check above covers the
        // song's own slots as well.
        if (slot >= songSlot(static_cast<int>(songParts().size())) || slot < kUserBankFirst) {
            const SlotSelection empty = emptySelection();
            EXPECT_TRUE(sameKey(program.selections[slot], empty)) << slot;
            for (int p = 0; p < kDefaultedParams; ++p) {
                EXPECT_EQ(program.param(slot, static_cast<SlotParam>(p)), kSlotDefaults[p]) << slot;
            }
        }
    }
}

TEST(DemoProgram, TheUnconvertedVariantDiffersOnlyInTheTempoItPreparesFor) {
    const Library library = demoLibrary();
    const Program converted = demoProgram();
    Program unconverted;
    std::string error;
    ASSERT_TRUE(songProgram(library, unconverted, error, SongPreparation::ownTempo)) << error;
    for (std::size_t p = 0; p < songParts().size(); ++p) {
        SCOPED_TRACE(songParts()[p].sample);
        const int slot = songSlot(static_cast<int>(p));
        // The expected selection is a copy of the converted one with only the tempo replaced by
        // the one in the sample's name. Comparing the bytes then catches a difference in any other
        // field, the unused ones included.
        SlotSelection expected = converted.selections[slot];
        expected.tempo = static_cast<float>(tempoInName(songParts()[p].sample));
        EXPECT_EQ(std::memcmp(&unconverted.selections[slot], &expected, sizeof expected), 0);
    }
    EXPECT_EQ(std::memcmp(unconverted.values, converted.values, sizeof converted.values), 0);
}

TEST(DemoProgram, FailsWithAMessageWhenALoopIsMissing) {
    Library library = demoLibrary();
    const SongPart& part = songParts().back();
    for (CategoryRecipe& category : library) {
        for (SubCategoryRecipe& sub : category.subCategories) {
            // The sample is erased by name from every sub-category, so the lookup cannot succeed
            // through a namesake elsewhere.
            std::erase_if(sub.samples, [&](const SampleRecipe& s) { return s.name == part.sample; });
        }
    }
    Program program;
    std::string error;
    EXPECT_FALSE(songProgram(library, program, error));
    EXPECT_NE(error.find(part.sample), std::string::npos) << error;
}

TEST_F(WrittenLibrary, SongSelectionsNameFilesOfTheWrittenTree) {
    const Program program = demoProgram();
    const std::vector<FolderCategory> tree = scanFolderTree(root());
    for (std::size_t p = 0; p < songParts().size(); ++p) {
        const SongPart& part = songParts()[p];
        const SlotSelection& s = program.selections[songSlot(static_cast<int>(p))];
        // Each position is checked before it is used as an index. The cast also catches a negative
        // position, which becomes a huge unsigned number and fails the comparison.
        ASSERT_LT(static_cast<std::size_t>(s.category), tree.size());
        const FolderCategory& category = tree[static_cast<std::size_t>(s.category)];
        ASSERT_LT(static_cast<std::size_t>(s.subCategory), category.subCategories.size());
        const FolderSubCategory& sub = category.subCategories[static_cast<std::size_t>(s.subCategory)];
        ASSERT_LT(static_cast<std::size_t>(s.sample), sub.files.size());
        EXPECT_EQ(category.name, part.category);
        EXPECT_EQ(sub.name, part.subCategory);
        EXPECT_EQ(sub.files[static_cast<std::size_t>(s.sample)], std::string(part.sample) + ".wav");
        EXPECT_TRUE(fs::is_regular_file(root() / category.name / sub.name /
                                        sub.files[static_cast<std::size_t>(s.sample)]));
    }
    std::string error;
    // The production check must agree with the comparison made by hand above.
    EXPECT_TRUE(checkSongFolder(program, root(), error)) << error;
}

TEST_F(WrittenLibrary, SongFolderCheckNoticesShiftedPositions) {
    // A stray file that sorts first moves every sample of its sub-category one place on.
    const Program program = demoProgram();
    const SongPart& part = songParts().front();
    const fs::path stray = root() / part.category / part.subCategory / "0 Stray 100bpm.wav";
    // The stray is a copy of a real sample, so only its name and place in the sort order set it
    // apart.
    fs::copy_file(root() / part.category / part.subCategory / (std::string(part.sample) + ".wav"), stray);
    std::string error;
    EXPECT_FALSE(checkSongFolder(program, root(), error));
    EXPECT_NE(error.find(part.sample), std::string::npos) << error;
    // Removing the stray and checking again shows that it alone caused the failure. The check
    // above is an EXPECT, so the removal is reached even when that check fails.
    fs::remove(stray);
    EXPECT_TRUE(checkSongFolder(program, root(), error)) << error;
}

// The events of one track: (tick, status, data bytes), meta events with status 0xFF and their type first.
struct MidiEvent {
    // Counted from the start of the track, not from the previous event.
    std::uint32_t tick;
    std::uint8_t status;
    // For a note, the note number and then the velocity; for a meta event, the type and then its
    // payload.
    std::vector<std::uint8_t> data;
};

struct ParsedMidi {
    int format = -1, division = 0;
    std::vector<std::vector<MidiEvent>> tracks;
};

// Just enough of a reader to check what the writer produced; a malformed file fails the test.
ParsedMidi parseMidi(const std::vector<std::uint8_t>& file) {
    ParsedMidi midi;
    EXPECT_EQ(std::memcmp(file.data(), "MThd", 4), 0);
    EXPECT_EQ(bigEndian(file, 4), 6u);
    midi.format = static_cast<int>(bigEndian(file, 8, 2));
    const std::uint32_t trackCount = bigEndian(file, 10, 2);
    midi.division = static_cast<int>(bigEndian(file, 12, 2));
    // The first track follows the 8-byte chunk head and the 6 bytes of header data.
    std::size_t at = 14;
    for (std::uint32_t t = 0; t < trackCount; ++t) {
        EXPECT_EQ(std::memcmp(&file.at(at), "MTrk", 4), 0);
        const std::size_t end = at + 8 + bigEndian(file, at + 4);
        EXPECT_LE(end, file.size());
        at += 8;
        std::vector<MidiEvent>& events = midi.tracks.emplace_back();
        std::uint32_t tick = 0;
        bool ended = false;
        while (at < end && !ended) {
            std::uint32_t delta = 0;
            std::uint8_t byte;
            do {
                byte = file.at(at++);
                // Delta times hold seven bits per byte, and a set top bit means another byte
                // follows. The bytes 0x87 0x40 give 7 * 128 + 64 = 960 ticks, two quarter notes at
                // 480 ticks each.
                delta = (delta << 7) | (byte & 0x7F);
            } while (byte & 0x80);
            tick += delta;
            MidiEvent event{tick, file.at(at++), {}};
            if (event.status == 0xFF) {
                const std::uint8_t type = file.at(at++);
                const std::uint8_t length = file.at(at++); // short meta events only in this song
                event.data.push_back(type);
                event.data.insert(event.data.end(), file.begin() + static_cast<std::ptrdiff_t>(at),
                                  file.begin() + static_cast<std::ptrdiff_t>(at + length));
                at += length;
                // Type 0x2F is the end-of-track event, which stops the loop even if the chunk
                // claims more bytes.
                ended = type == 0x2F;
            } else {
                // Each event must carry its own status byte. Running status, where a repeated
                // status is left out, is not understood here and would be reported as an
                // unexpected status.
                EXPECT_TRUE(event.status == 0x80 || event.status == 0x90) << int(event.status);
                event.data = {file.at(at), file.at(at + 1)};
                at += 2;
            }
            events.push_back(event);
        }
        EXPECT_TRUE(ended);
        // The end event must fall exactly on the end given by the chunk length, so a wrong length
        // shows up in either direction.
        EXPECT_EQ(at, end);
        at = end;
    }
    EXPECT_EQ(at, file.size());
    return midi;
}

TEST(DemoSongMidi, IsFormatOneWithATempoTrackAndOneTrackPerPart) {
    const ParsedMidi midi = parseMidi(songMidiFile());
    EXPECT_EQ(midi.format, 1);
    EXPECT_EQ(midi.division, 480);
    ASSERT_EQ(midi.tracks.size(), songParts().size() + 1);
    bool tempoFound = false;
    for (const MidiEvent& event : midi.tracks[0]) {
        if (event.status == 0xFF && event.data[0] == 0x51) {
            tempoFound = true;
            EXPECT_EQ(event.tick, 0u);
            // The three payload bytes hold microseconds per quarter note: 60,000,000 / 100 =
            // 600,000.
            EXPECT_EQ((event.data[1] << 16) | (event.data[2] << 8) | event.data[3], 600000); // 100 BPM
        }
    }
    EXPECT_TRUE(tempoFound);
    // Four beats to the bar. At 100 BPM a bar lasts 2.4 seconds, so the limits below allow 13 to
    // 18 bars.
    const double seconds = songBars() * 4 * 60.0 / kSongTempo;
    EXPECT_GE(seconds, 30.0);
    EXPECT_LE(seconds, 45.0);
}

// Every strike lands on a bar line, and a loop of n bars is struck only on every n-th bar, so the loops of
// bass, keys and synths change chords together; a one-shot is held at least as long as it plays.
TEST(DemoSongMidi, NotesStrikeInPhaseOnBarLines) {
    const Library library = demoLibrary();
    const Program program = demoProgram();
    const ParsedMidi midi = parseMidi(songMidiFile());
    const std::uint32_t bar = 4 * 480;
    // Zero-based numbers of the bars in which at least one part strikes, gathered over all parts.
    std::set<int> sections;
    for (std::size_t p = 0; p < songParts().size(); ++p) {
        SCOPED_TRACE(songParts()[p].sample);
        const SlotSelection& s = program.selections[songSlot(static_cast<int>(p))];
        const SampleRecipe& sample = sampleAt(library, {s.category, s.subCategory, s.sample});
        // Maps each sounding note to the tick of its strike. A release removes the entry, so
        // anything left at the end is a note that was never released.
        std::map<int, std::uint32_t> down;
        int strikes = 0;
        // Track 0 holds the tempo, so part p is found in track p + 1.
        for (const MidiEvent& event : midi.tracks[p + 1]) {
            if (event.status == 0xFF) {
                continue;
            }
            const int note = event.data[0];
            EXPECT_EQ(note, songNote(static_cast<int>(p)));
            EXPECT_GE(note, 60);
            EXPECT_LE(note, 83);
            // Releases are held to the bar lines too, not only strikes.
            EXPECT_EQ(event.tick % bar, 0u);
            if (event.status == 0x90) {
                // When a release and the next strike of a note share a tick, the release has to
                // come first in the track, or this check fails.
                EXPECT_FALSE(down.count(note)) << "struck twice without a release";
                EXPECT_EQ(event.data[1], 127);
                down[note] = event.tick;
                ++strikes;
                sections.insert(static_cast<int>(event.tick / bar));
                if (!songParts()[p].oneShot) {
                    // A two-bar loop may start at zero-based bars 0, 2 or 4, but not 1 or 3. The
                    // message adds one to give the bar number as musicians count it.
                    EXPECT_EQ(event.tick / bar % static_cast<std::uint32_t>(sample.bars), 0u)
                        << "struck out of phase at bar " << event.tick / bar + 1;
                }
            } else {
                // This must stop the test, because down[note] would insert a missing note with
                // tick 0 and measure the length from the start of the song.
                ASSERT_TRUE(down.count(note)) << "released without a strike";
                const std::uint32_t held = (event.tick - down[note]) / bar;
                // A two-bar one-shot struck at tick 1920 may be released at 5760 at the earliest:
                // (5760 - 1920) / 1920 = 2. A loop only has to sound for one whole bar.
                EXPECT_GE(held, songParts()[p].oneShot ? static_cast<std::uint32_t>(sample.bars) : 1u);
                down.erase(note);
            }
        }
        EXPECT_TRUE(down.empty());
        EXPECT_GT(strikes, 0);
    }
    // Intro, build and drop begin at bars 1, 5 and 9.
    EXPECT_TRUE(sections.count(0) && sections.count(4) && sections.count(8));
}

} // namespace
} // namespace kuvaro::demo::test
