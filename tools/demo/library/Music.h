// SPDX-License-Identifier: GPL-2.0-or-later
// The notation the library's tables are written in: note names, chord symbols and step patterns, turned into
// note numbers and timed notes.
#pragma once

#include "tools/demo/instruments/NoteEvent.h"

#include <string_view>
#include <vector>

namespace kuvaro::demo {

// "C2", "F#3", "Bb1": a MIDI note number, with C4 = 60. Throws std::invalid_argument on anything else.
int noteNumber(std::string_view name);

// A chord symbol over a root octave: "Am7", "Fmaj7", "G", "Dm9", "Esus4", "C/E" is not used. The notes are
// voiced close above the root in the given octave.
std::vector<int> chordNotes(std::string_view symbol, int octave);

// The chord's notes folded by octaves into the twelve semitones from `lowest` up, sorted: close voicings
// whose inversions move smoothly from chord to chord.
std::vector<int> chordVoicing(std::string_view symbol, int lowest);

// The chord's root in the given octave (C of that octave and the eleven semitones above).
int chordRoot(std::string_view symbol, int octave);

// The timing of a loop: tempo, where a step falls and how much the off-beat steps are pushed late.
struct Groove {
    double bpm = 120.0;
    int stepsPerBeat = 4;
    double swing = 0.0; // 0 straight, 0.33 a triplet feel on the off-beat steps

    double beat() const { return 60.0 / bpm; }
    double step() const { return beat() / stepsPerBeat; }
    double stepTime(int step) const;
};

// A hit lane, one character per step: 'X' accent, 'x' normal, 'o' ghost, '.' rest; '|' and spaces are bar
// lines for the reader and take no time. Returns (step, velocity) pairs.
struct Hit {
    int step;
    double velocity;
};
std::vector<Hit> hits(std::string_view lane);

// A line of notes, one space-separated token per step: a note name starts a note, "-" holds it, "." is a
// rest;
// "|" is a bar line for the reader. Each note lasts until the next token that is not "-", less `release`
// of a step so that repeated notes are separated.
std::vector<NoteEvent> melody(std::string_view line, const Groove& groove, double velocity,
                              double legato = 0.9);

// Chords comped to a rhythm: one chord symbol per bar, the rhythm lane (as for hits, repeating every bar)
// says where the chord is struck; each strike is held until the next one or the end of the bar. The voicing
// starts at `lowest`; bassOctave, when not negative, adds the root in that octave.
std::vector<NoteEvent> compedChords(const std::vector<std::string_view>& barChords, std::string_view rhythm,
                                    int lowest, int bassOctave, const Groove& groove);

// The chord of each bar broken into steps: the voicing climbs through `octaves` octaves in the pattern given
// as indices into the chord's notes (e.g. {0, 1, 2, 3}), one note per step.
std::vector<NoteEvent> arpeggio(const std::vector<std::string_view>& barChords,
                                const std::vector<int>& pattern, int lowest, int stepsPerBar,
                                const Groove& groove, double gateSteps);

// The number of steps in a hit lane or a melody line.
int laneSteps(std::string_view lane);
int melodySteps(std::string_view line);

} // namespace kuvaro::demo
