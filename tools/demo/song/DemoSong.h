// SPDX-License-Identifier: GPL-2.0-or-later
// The demo song: loops of the demo library placed on the user bank's keys and played at one song tempo that
// none of them was made at, so every part is time-stretched to fit.
#pragma once

#include "record/Program.h"
#include "tools/demo/library/DemoLibrary.h"

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

namespace kuvaro::demo {

constexpr double kSongTempo = 100.0;
constexpr const char* kSongName = "KUVARO Demo Song";

// One part of the song: a loop on one key of the user bank, and the bars in which it plays.
struct SongPart {
    const char* track; // the MIDI track's name
    const char* category;
    const char* subCategory;
    const char* sample;
    // One character per bar: 'x' strikes the key at the bar line, '-' holds it, '.' leaves it up.
    const char* bars;
    double gainDb;        // playback level, through the instrument's volume curve
    bool oneShot = false; // plays once instead of looping
    int stretchMode = 1;  // 3 splits the spectrum into several bands: smoother for chords
    double attack = 0.0;  // the slot's Attac and Relea values
    double release = 0.0;
    double cutoff = 1.0; // below 1 switches the low-pass on
    double resonance = 0.0;
};

const std::vector<SongPart>& songParts();
int songBars();

// The key (MIDI note) and slot of part p: the user bank from note 60, slot 24, up.
constexpr int songNote(int part) {
    return 60 + part;
}
constexpr int songSlot(int part) {
    return kUserBankFirst + part;
}

// At what tempo the program's selections prepare their samples: the song's (every loop converted), or each
// sample's own (nothing converted, so that renders compare builds whatever time-stretch engine they have).
enum class SongPreparation { songTempo, ownTempo };

// The program that holds the song's loops: every selection names its sample by its position in the content
// file built from the library, prepared at the song tempo (or at the sample's own). False, with a message,
// when a part names a sample the library does not have.
bool songProgram(const Library& library, Program& program, std::string& error,
                 SongPreparation preparation = SongPreparation::songTempo);

// Whether the library folder holds each part's sample at the position its selection in the program names
// (the content file is built from that folder); false with a message naming the first that is not.
bool checkSongFolder(const Program& program, const std::filesystem::path& root, std::string& error);

// The song as a Standard MIDI File (format 1): a tempo track, then one track per part.
std::vector<std::uint8_t> songMidiFile();

} // namespace kuvaro::demo
