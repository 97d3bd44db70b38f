// SPDX-License-Identifier: GPL-2.0-or-later
// The demo song's score. At 100 BPM against loops made at 90 to 125 BPM, an intro of pad and piano, a build
// that brings in the percussion and the bass under a riser and a snare roll, a drop with the full groove,
// arpeggio and hook, and an ending chord with a last impact.
#include "tools/demo/song/DemoSong.h"

#include "record/ProgramFile.h"
#include "record/SlotParameters.h"
#include "tools/demo/library/FolderTree.h"
#include "tools/demo/song/MidiFileWriter.h"

#include <cmath>
#include <cstring>

namespace kuvaro::demo {
namespace {

// clang-format off
// track, category, sub-category, sample                         bar: 123456789012345678  gain dB, one-shot, stretch mode, attack, release, cutoff, resonance
const std::vector<SongPart> kParts = {
    {"Pad",        "Synth", "Pads",           "Warm Pad Am 110bpm",  "x---x---x---x---x.", -16.5, false, 3, 0.25, 0.55, 0.6, 0.15},
    {"Piano",      "Keys",  "Electric Piano", "Mellow EP Am 90bpm",  "x---x---x---x---x.", -12.5, false, 3, 0.0,  0.45},
    {"Percussion", "Drums", "Percussion",     "Top Loop 96bpm",      "....x-----------..", -15.5},
    {"Bass",       "Bass",  "Synth Bass",     "Saw Bass Am 110bpm",  "....x-----------..", -11.0},
    {"Drums",      "Drums", "Funk",           "Funk Kit 96bpm",      "........x-------..", -4.5},
    {"Arpeggio",   "Synth", "Arps",           "Arp Am 120bpm",       "........x-------..", -17.5},
    {"Hook",       "Synth", "Leads",          "Lead Hook Am 105bpm", "............x---..", -14.5},
    {"Riser",      "FX",    "Risers",         "Noise Riser 110bpm",  "......x-..........", -12.5, true},
    {"Snare roll", "FX",    "Risers",         "Snare Build 125bpm",  "......x-..........", -14.5, true},
    {"Impact",     "FX",    "Impacts",        "Impact Boom 120bpm",  "........x-......x-", -9.5,  true},
};
// clang-format on

// The instrument's level curve: gain = v / (4 - 3v) at full velocity, so v = 4g / (1 + 3g).
float volumeForGain(double gainDb) {
    // The inverse of the curve above, solved for v. A part at -11 dB has a linear gain of about
    // 0.282, so v = 1.127 / 1.846, about 0.611, and 0.611 / (4 - 1.833) gives 0.282 again. 0 dB
    // maps to exactly 1, so gains must not be positive if the volume is to stay within 0..1.
    const double gain = std::pow(10.0, gainDb / 20.0);
    return static_cast<float>(4.0 * gain / (1.0 + 3.0 * gain));
}

} // namespace

// A part's position in this table ties everything together: songSlot and songNote both derive from
// it, and its MIDI track is that position plus one. Reordering rows therefore changes the program
// and the MIDI file together, and both have to be made again.
const std::vector<SongPart>& songParts() {
    return kParts;
}

// Measures the first row alone, so every row's bar string must have the same length, 18 characters
// at present.
int songBars() {
    return static_cast<int>(std::strlen(kParts.front().bars));
}

// On failure the program is left partly filled, with the parts before the missing one already in
// place, so callers must discard it when this returns false.
bool songProgram(const Library& library, Program& program, std::string& error, SongPreparation preparation) {
    // Zeroing first also ends the name: strncpy copies at most one byte less than the field holds,
    // and the last byte stays 0.
    std::memset(&program, 0, sizeof program);
    std::strncpy(program.name, kSongName, sizeof program.name - 1);
    // Every slot is reset before any part is placed, so slots without a part keep an empty
    // selection and a part needs to write just its own settings.
    for (int slot = 0; slot < kSlotCount; ++slot) {
        program.selections[slot] = emptySelection();
        writeSlotDefaults(program, slot);
        program.setParam(slot, Outpu, 0.0f);
    }
    for (std::size_t p = 0; p < kParts.size(); ++p) {
        const SongPart& part = kParts[p];
        // Samples are looked up by name because the program stores positions, which shift when the
        // library gains or loses an entry that sorts earlier.
        const std::optional<SampleLocation> location =
            findSample(library, part.category, part.subCategory, part.sample);
        if (!location) {
            error = std::string("the library has no ") + part.category + "/" + part.subCategory + "/" +
                    part.sample;
            return false;
        }
        const int slot = songSlot(static_cast<int>(p));
        SlotSelection& selection = program.selections[slot];
        // Positions are stored in signed bytes, so each must stay within 0..127.
        selection.category = static_cast<std::int8_t>(location->category);
        selection.subCategory = static_cast<std::int8_t>(location->subCategory);
        selection.sample = static_cast<std::int8_t>(location->sample);
        // With songTempo the selection carries the song's tempo, otherwise the sample's own, such
        // as 90 for "Mellow EP Am 90bpm".
        selection.tempo = static_cast<float>(
            preparation == SongPreparation::songTempo ? kSongTempo : sampleAt(library, *location).bpm);
        selection.stretchMode = part.stretchMode;
        program.setParam(slot, Volum, volumeForGain(part.gainDb));
        program.setParam(slot, PbMde, part.oneShot ? 1.0f : 0.0f);
        program.setParam(slot, Attac, static_cast<float>(part.attack));
        program.setParam(slot, Relea, static_cast<float>(part.release));
        // A cutoff of 1.0 or more leaves all three settings at the slot defaults; the pad's 0.6
        // takes this branch.
        if (part.cutoff < 1.0) {
            program.setParam(slot, FltAc, 1.0f);
            program.setParam(slot, Cutof, static_cast<float>(part.cutoff));
            program.setParam(slot, Reson, static_cast<float>(part.resonance));
        }
    }
    return true;
}

// Expects a program filled by songProgram. An extra or missing folder entry would silently point a
// position at another sample, so the names found there are compared, case included.
bool checkSongFolder(const Program& program, const std::filesystem::path& root, std::string& error) {
    const std::vector<FolderCategory> tree = scanFolderTree(root);
    for (std::size_t p = 0; p < kParts.size(); ++p) {
        const SlotSelection& s = program.selections[songSlot(static_cast<int>(p))];
        const auto c = static_cast<std::size_t>(s.category);
        const auto d = static_cast<std::size_t>(s.subCategory);
        const auto i = static_cast<std::size_t>(s.sample);
        const std::string expected =
            std::string(kParts[p].category) + "/" + kParts[p].subCategory + "/" + kParts[p].sample + ".wav";
        // The bounds are tested before each index is used. A negative position becomes a huge
        // unsigned value and fails them, as does an empty tree from an unreadable folder.
        const bool found =
            c < tree.size() && d < tree[c].subCategories.size() &&
            i < tree[c].subCategories[d].files.size() &&
            tree[c].name + "/" + tree[c].subCategories[d].name + "/" + tree[c].subCategories[d].files[i] ==
                expected;
        if (!found) {
            error = root.string() + " does not hold " + expected + " where the song expects it (" +
                    std::to_string(c) + ", " + std::to_string(d) + ", " + std::to_string(i) +
                    "); run kuvaro-demo-library on it first";
            return false;
        }
    }
    return true;
}

std::vector<std::uint8_t> songMidiFile() {
    constexpr std::uint32_t kBar = 4 * kTicksPerQuarter;
    constexpr int kVelocity = 127;
    // Track 0 holds the song's name, metre and tempo; the parts follow from track 1.
    std::vector<MidiTrack> tracks(1 + kParts.size());
    tracks[0].name(kSongName);
    tracks[0].timeSignature(0, 4, 4);
    tracks[0].tempo(0, kSongTempo);
    for (std::size_t p = 0; p < kParts.size(); ++p) {
        MidiTrack& track = tracks[p + 1];
        track.name(kParts[p].track);
        const int note = songNote(static_cast<int>(p));
        const char* bars = kParts[p].bars;
        bool down = false;
        // 'x' strikes the key, '-' leaves it as it is and any other character releases it. The
        // riser's "x-" at bar index 6 thus sounds from 6 to 8 times kBar.
        for (std::uint32_t bar = 0; bars[bar] != 0; ++bar) {
            // A key goes up before it is struck again on the same tick.
            if (down && bars[bar] != '-') {
                track.noteOff(bar * kBar, 0, note);
                down = false;
            }
            if (bars[bar] == 'x') {
                track.noteOn(bar * kBar, 0, note, kVelocity);
                down = true;
            }
        }
        // A row may end while its key is held, as the impact's does: its last note is closed at
        // the end of bar 18.
        if (down) {
            track.noteOff(static_cast<std::uint32_t>(std::strlen(bars)) * kBar, 0, note);
        }
    }
    return midiFile(tracks);
}

} // namespace kuvaro::demo
