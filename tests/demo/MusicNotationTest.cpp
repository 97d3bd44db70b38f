// SPDX-License-Identifier: GPL-2.0-or-later
// The notation of the library's tables: note names, chord symbols, hit lanes and melody lines.
#include "tools/demo/library/Music.h"

#include <gtest/gtest.h>

#include <stdexcept>

namespace kuvaro::demo {
namespace {

// Pins down how the text notation becomes numbers: names and chord symbols turn into MIDI notes,
// hit lanes and melody lines into steps and times in seconds. Malformed names, chords and lanes
// must throw, so that a typing error in a table cannot pass as silence.
TEST(NoteNames, AreMidiNumbersWithMiddleCAsC4) {
    const struct {
        const char* name;
        int number;
    } cases[] = {{"C4", 60}, {"A4", 69}, {"A1", 33}, {"Bb1", 34}, {"F#3", 54}, {"C-1", 0}, {"G9", 127}};
    for (const auto& c : cases) {
        EXPECT_EQ(noteNumber(c.name), c.number) << c.name;
    }
    // Covers an empty name, a letter out of range, a missing octave, a stray character and a
    // missing letter.
    for (const char* bad : {"", "H2", "C", "Cx3", "4"}) {
        EXPECT_THROW(noteNumber(bad), std::invalid_argument) << bad;
    }
}

TEST(ChordSymbols, GiveTheirNotes) {
    // The octave places the root: A3 is 57, and the other notes lie 3, 7 and 10 semitones above
    // it.
    EXPECT_EQ(chordNotes("Am7", 3), (std::vector<int>{57, 60, 64, 67}));
    EXPECT_EQ(chordNotes("Fmaj7", 3), (std::vector<int>{53, 57, 60, 64}));
    EXPECT_EQ(chordNotes("G", 3), (std::vector<int>{55, 59, 62}));
    EXPECT_EQ(chordNotes("Dm9", 3), (std::vector<int>{50, 53, 57, 60, 64}));
    EXPECT_THROW(chordNotes("Cxyz", 3), std::invalid_argument);
    // Folded into one octave from the lowest note: inversions that move little from chord to chord.
    EXPECT_EQ(chordVoicing("G", 57), (std::vector<int>{59, 62, 67}));
    EXPECT_EQ(chordRoot("Fmaj7", 2), 41);
}

TEST(HitLanes, SkipBarLinesAndReadAccents) {
    const std::vector<Hit> lane = hits("X..o|x...");
    ASSERT_EQ(lane.size(), 3u);
    EXPECT_EQ(lane[0].step, 0);
    EXPECT_EQ(lane[1].step, 3);
    EXPECT_EQ(lane[2].step, 4);
    // A capital X is the accent, x a normal hit and o the softest.
    EXPECT_GT(lane[0].velocity, lane[2].velocity);
    EXPECT_GT(lane[2].velocity, lane[1].velocity);
    EXPECT_EQ(laneSteps("X..o|x..."), 8);
    EXPECT_THROW(hits("X?"), std::invalid_argument);
}

TEST(MelodyLines, HoldNotesOverTiesAndSwingTheOffBeats) {
    const Groove groove{120.0, 4, 0.0};
    const std::vector<NoteEvent> notes = melody("A1 - - . | C2 . G1 -", groove, 1.0, 1.0);
    ASSERT_EQ(notes.size(), 3u);
    EXPECT_EQ(notes[0].pitch, 33);
    EXPECT_DOUBLE_EQ(notes[0].time, 0.0);
    EXPECT_DOUBLE_EQ(notes[0].gate, 3 * 0.125); // three 16ths at 120 BPM
    // The bar line takes no step, so C2 falls on step 4.
    EXPECT_DOUBLE_EQ(notes[1].time, 4 * 0.125);
    EXPECT_DOUBLE_EQ(notes[2].gate, 2 * 0.125);
    EXPECT_EQ(melodySteps("A1 - - . | C2 . G1 -"), 8);

    const Groove swung{120.0, 4, 0.25};
    // Swing delays the odd steps by a quarter of a step, to 0.15625 seconds; the even ones stay on
    // the grid.
    EXPECT_DOUBLE_EQ(swung.stepTime(1), 1.25 * 0.125);
    EXPECT_DOUBLE_EQ(swung.stepTime(2), 2 * 0.125);
}

} // namespace
} // namespace kuvaro::demo
