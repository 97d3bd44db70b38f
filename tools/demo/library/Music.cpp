// SPDX-License-Identifier: GPL-2.0-or-later
#include "tools/demo/library/Music.h"

#include <algorithm>
#include <cctype>
#include <stdexcept>
#include <string>
#include <utility>

namespace kuvaro::demo {
namespace {

// Parses note names, chord symbols and step lanes, and turns them into MIDI note numbers and timed
// events. Names go through root, which noteNumber and chordNotes share; chordVoicing and chordRoot
// build on chordNotes. Lanes go through hits and laneSteps, melody lines through tokens. The
// makers of events, melody, compedChords and arpeggio, count steps from the start of the loop and
// leave the conversion to seconds to Groove. Malformed names, chords and hit characters throw
// std::invalid_argument.
bool separator(char c) {
    return c == ' ' || c == '|';
}

// Splits on spaces and bar lines.
std::vector<std::string_view> tokens(std::string_view line) {
    std::vector<std::string_view> result;
    std::size_t i = 0;
    while (i < line.size()) {
        while (i < line.size() && separator(line[i])) {
            ++i;
        }
        std::size_t j = i;
        while (j < line.size() && !separator(line[j])) {
            ++j;
        }
        // Trailing separators bring i and j together at the end of the line, and no empty token
        // may come out of that.
        if (j > i) {
            result.push_back(line.substr(i, j - i));
        }
        i = j;
    }
    return result;
}

// Gives semitones above C. Letters must be upper case, which leaves a lower-case 'b' free to mean
// a flat.
int pitchClass(char letter) {
    switch (letter) {
    case 'C':
        return 0;
    case 'D':
        return 2;
    case 'E':
        return 4;
    case 'F':
        return 5;
    case 'G':
        return 7;
    case 'A':
        return 9;
    case 'B':
        return 11;
    default:
        throw std::invalid_argument(std::string("not a note letter: ") + letter);
    }
}

// Root letter and accidental at the front of a name; returns the pitch class and how many characters it took.
std::pair<int, std::size_t> root(std::string_view name) {
    if (name.empty()) {
        throw std::invalid_argument("empty note name");
    }
    int pc = pitchClass(name[0]);
    std::size_t used = 1;
    if (name.size() > 1 && name[1] == '#') {
        ++pc;
        ++used;
    } else if (name.size() > 1 && name[1] == 'b') {
        --pc;
        ++used;
    }
    // The pitch class is not wrapped: "Cb" gives -1 and "B#" gives 12. noteNumber relies on this
    // to put "Cb4" at 59, just below C4; chordNotes does its own wrapping.
    return {pc, used};
}

} // namespace

int noteNumber(std::string_view name) {
    const auto [pc, used] = root(name);
    const std::string_view octave = name.substr(used);
    // The octave is one digit, or begins with a minus sign: "C-1" is note 0, while "A10" is
    // rejected.
    if (octave.empty() || (octave.size() > 1 && octave[0] != '-') ||
        !std::isdigit(static_cast<unsigned char>(octave.back()))) {
        throw std::invalid_argument("bad note name: " + std::string(name));
    }
    return (std::stoi(std::string(octave)) + 1) * 12 + pc;
}

std::vector<int> chordNotes(std::string_view symbol, int octave) {
    struct Quality {
        std::string_view suffix;
        std::vector<int> intervals;
    };
    // Longest suffixes first so that "maj7" is not read as "m".
    static const std::vector<Quality> kQualities = {
        {"maj9", {0, 4, 7, 11, 14}},
        {"maj7", {0, 4, 7, 11}},
        {"m7b5", {0, 3, 6, 10}},
        {"sus4", {0, 5, 7}},
        {"sus2", {0, 2, 7}},
        {"add9", {0, 4, 7, 14}},
        {"m9", {0, 3, 7, 10, 14}},
        {"m7", {0, 3, 7, 10}},
        {"m6", {0, 3, 7, 9}},
        {"7", {0, 4, 7, 10}},
        {"9", {0, 4, 7, 10, 14}},
        {"6", {0, 4, 7, 9}},
        {"m", {0, 3, 7}},
        {"", {0, 4, 7}},
    };
    const auto [pc, used] = root(symbol);
    const std::string_view suffix = symbol.substr(used);
    for (const Quality& quality : kQualities) {
        // The whole suffix must match, so "m7b5" cannot be taken for "m7", and leftover text as in
        // "C/E" matches nothing and reaches the throw.
        if (suffix == quality.suffix) {
            std::vector<int> notes;
            // Wrapping keeps the root inside the requested octave: "Cb" in octave 4 becomes 71,
            // not 59.
            const int base = (octave + 1) * 12 + ((pc + 12) % 12);
            for (const int interval : quality.intervals) {
                notes.push_back(base + interval);
            }
            return notes;
        }
    }
    throw std::invalid_argument("unknown chord: " + std::string(symbol));
}

std::vector<int> chordVoicing(std::string_view symbol, int lowest) {
    std::vector<int> notes = chordNotes(symbol, 4);
    for (int& note : notes) {
        // The second +12 and % 12 are for notes below `lowest`, where % gives a negative
        // remainder. With `lowest` 57, Fmaj7 starts as 65, 69, 72, 76 and folds to 65, 57, 60, 64.
        note = lowest + (((note - lowest) % 12) + 12) % 12;
    }
    std::sort(notes.begin(), notes.end());
    // Notes an octave apart would fold onto the same pitch. unique removes only neighbouring
    // equals, so it depends on the sort before it.
    notes.erase(std::unique(notes.begin(), notes.end()), notes.end());
    return notes;
}

int chordRoot(std::string_view symbol, int octave) {
    // The first note is the root because every interval list in chordNotes begins with 0.
    return chordNotes(symbol, octave).front();
}

double Groove::stepTime(int step) const {
    // Odd steps move late by a fraction of a step and even ones stay put: with swing 0.12, step 3
    // falls at 3.12 steps.
    const bool offBeat = step % 2 == 1;
    return (step + (offBeat ? swing : 0.0)) * this->step();
}

std::vector<Hit> hits(std::string_view lane) {
    std::vector<Hit> result;
    int step = 0;
    for (const char c : lane) {
        switch (c) {
        case 'X':
            result.push_back({step, 1.0});
            break;
        case 'x':
            result.push_back({step, 0.72});
            break;
        case 'o':
            result.push_back({step, 0.35});
            break;
        case '.':
            break;
        case ' ':
        case '|':
            // This continues the outer loop and so skips the step count below; a rest only breaks
            // out of the switch and does use up a step.
            continue;
        default:
            throw std::invalid_argument(std::string("bad step in a hit lane: ") + c);
        }
        ++step;
    }
    return result;
}

int laneSteps(std::string_view lane) {
    int steps = 0;
    for (const char c : lane) {
        // Skips the same characters as hits, so both agree on the length. Unknown characters are
        // counted here; it is hits that rejects them.
        steps += c != ' ' && c != '|';
    }
    return steps;
}

std::vector<NoteEvent> melody(std::string_view line, const Groove& groove, double velocity, double legato) {
    const std::vector<std::string_view> steps = tokens(line);
    std::vector<NoteEvent> result;
    for (std::size_t i = 0; i < steps.size(); ++i) {
        // A "-" seen here either already belongs to the note before it or has no note to hold, so
        // it starts nothing.
        if (steps[i] == "-" || steps[i] == ".") {
            continue;
        }
        std::size_t end = i + 1;
        while (end < steps.size() && steps[end] == "-") {
            ++end;
        }
        NoteEvent note;
        note.time = groove.stepTime(static_cast<int>(i));
        // The gap is a share of one step however long the note is: "E5 - - -" with legato 0.92 and
        // no swing sounds for 3.92 steps.
        note.gate = groove.stepTime(static_cast<int>(end)) - note.time - (1.0 - legato) * groove.step();
        note.pitch = noteNumber(steps[i]);
        note.velocity = velocity;
        result.push_back(note);
    }
    return result;
}

int melodySteps(std::string_view line) {
    return static_cast<int>(tokens(line).size());
}

std::vector<NoteEvent> compedChords(const std::vector<std::string_view>& barChords, std::string_view rhythm,
                                    int lowest, int bassOctave, const Groove& groove) {
    std::vector<NoteEvent> result;
    const int stepsPerBar = laneSteps(rhythm);
    const std::vector<Hit> strikes = hits(rhythm);
    for (std::size_t bar = 0; bar < barChords.size(); ++bar) {
        const int barStart = static_cast<int>(bar) * stepsPerBar;
        for (std::size_t s = 0; s < strikes.size(); ++s) {
            const int from = barStart + strikes[s].step;
            // The last strike ends at the bar line because the chord may change there. In
            // "X.....x...x....." the strikes at 0, 6 and 10 last 6, 4 and 6 steps, each less the
            // 0.1 step taken off below.
            const int to = barStart + (s + 1 < strikes.size() ? strikes[s + 1].step : stepsPerBar);
            const double time = groove.stepTime(from);
            const double gate = groove.stepTime(to) - time - 0.1 * groove.step();
            for (const int pitch : chordVoicing(barChords[bar], lowest)) {
                result.push_back({time, gate, static_cast<double>(pitch), strikes[s].velocity});
            }
            if (bassOctave >= 0) {
                result.push_back({time, gate, static_cast<double>(chordRoot(barChords[bar], bassOctave)),
                                  strikes[s].velocity * 0.8});
            }
        }
    }
    return result;
}

std::vector<NoteEvent> arpeggio(const std::vector<std::string_view>& barChords,
                                const std::vector<int>& pattern, int lowest, int stepsPerBar,
                                const Groove& groove, double gateSteps) {
    std::vector<NoteEvent> result;
    for (std::size_t bar = 0; bar < barChords.size(); ++bar) {
        const std::vector<int> notes = chordVoicing(barChords[bar], lowest);
        const int count = static_cast<int>(notes.size());
        for (int step = 0; step < stepsPerBar; ++step) {
            // The pattern starts afresh in each bar. It must not be empty, and its indices must
            // not be negative. For Am7 from 57 the notes are 57, 60, 64, 67, so index 4 gives 57 +
            // 12 = 69.
            const int index = pattern[static_cast<std::size_t>(step) % pattern.size()];
            // Indices past the chord's notes continue in the octaves above.
            const int pitch = notes[static_cast<std::size_t>(index % count)] + 12 * (index / count);
            // Counted from the start of the loop, not of the bar, since stepTime knows nothing of
            // bars.
            const int at = static_cast<int>(bar) * stepsPerBar + step;
            // Accents on the beat keep the pattern from sounding mechanical.
            const double velocity = step % 4 == 0 ? 1.0 : (step % 2 == 0 ? 0.8 : 0.65);
            result.push_back(
                {groove.stepTime(at), gateSteps * groove.step(), static_cast<double>(pitch), velocity});
        }
    }
    return result;
}

} // namespace kuvaro::demo
