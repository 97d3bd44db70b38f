// SPDX-License-Identifier: GPL-2.0-or-later
// Keys loops: chord progressions, one chord symbol per bar, struck to a rhythm lane that repeats every bar
// ('X' accent, 'x' hit, 'o' soft, '.' the chord rings on).
#include "tools/demo/library/Categories.h"

#include "tools/demo/dsp/Effects.h"
#include "tools/demo/instruments/TonalVoices.h"
#include "tools/demo/library/Music.h"

#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

namespace kuvaro::demo {
namespace {

enum class KeysVoice { ElectricPiano, Organ };

struct KeysLoop {
    const char* name;
    double bpm;
    KeysVoice voice;
    std::vector<std::string_view> chords; // one per bar
    std::string_view rhythm;              // 16 steps, every bar
    int lowest;                           // lowest note of the right hand's voicing
    double swing = 0.0;
    double room = 0.2;
    int rate = 44100;
};

SampleRecipe keysSample(const KeysLoop& loop) {
    if (laneSteps(loop.rhythm) != 16) {
        throw std::invalid_argument(std::string(loop.name) + ": the rhythm is not one bar of 16 steps");
    }
    SampleRecipe recipe;
    recipe.name = loop.name;
    recipe.bpm = loop.bpm;
    recipe.bars = static_cast<int>(loop.chords.size());
    recipe.rate = loop.rate;
    recipe.channels = 2;
    recipe.notes = [loop](AudioBuffer& out, SampleContext&) {
        const Groove groove{loop.bpm, 4, loop.swing};
        const std::vector<NoteEvent> notes = compedChords(loop.chords, loop.rhythm, loop.lowest, 2, groove);
        for (std::size_t i = 0; i < notes.size(); ++i) {
            const NoteEvent& note = notes[i];
            switch (loop.voice) {
            case KeysVoice::ElectricPiano:
                // Low notes left, high notes right, as a player sits at the instrument.
                electricPiano(out, note, (note.pitch - 60.0) / 30.0, loop.bpm / 60.0 * 1.5);
                break;
            case KeysVoice::Organ:
                organ(out, note, 0.4);
                break;
            }
        }
    };
    const double room = loop.room;
    recipe.effect = [room](AudioBuffer& buffer) { roomReverb(buffer, 0.6, 0.4, room); };
    return recipe;
}

// clang-format off
const KeysLoop kElectricPiano[] = {
    // The demo song's chords.
    {"Mellow EP Am 90bpm", 90, KeysVoice::ElectricPiano, {"Am7", "Fmaj7", "C", "G"},
     "X.....x...x.....", 55},
    {"Soul EP 84bpm", 84, KeysVoice::ElectricPiano, {"Dm9", "G7"},
     "X..o..x.....x.o.", 57, 0.12},
    {"Jazzy EP 96bpm", 96, KeysVoice::ElectricPiano, {"Cmaj7", "A7"},
     "x.......o.....x.", 55, 0.1},
    {"EP Stabs 124bpm", 124, KeysVoice::ElectricPiano, {"Am7"},
     "..X...x...X...x.", 57, 0.0, 0.3},
};

const KeysLoop kOrgan[] = {
    {"Gospel Organ 80bpm", 80, KeysVoice::Organ, {"Cmaj7", "F6"},
     "X.......x.....x.", 55, 0.15},
    {"Organ Groove 110bpm", 110, KeysVoice::Organ, {"Am7", "D9"},
     "x..x..x...x..x..", 57},
    {"Organ Chords 120bpm", 120, KeysVoice::Organ, {"Am", "F"},
     "X...............", 55, 0.0, 0.25, 48000},
    {"Rock Organ 132bpm", 132, KeysVoice::Organ, {"Em7", "A"},
     "X.x...x.X.x...x.", 52},
};
// clang-format on

template <std::size_t N> SubCategoryRecipe subCategory(const char* name, const KeysLoop (&loops)[N]) {
    SubCategoryRecipe sub{name, {}};
    for (const KeysLoop& loop : loops) {
        sub.samples.push_back(keysSample(loop));
    }
    return sub;
}

} // namespace

CategoryRecipe keysCategory() {
    return {"Keys", {subCategory("Electric Piano", kElectricPiano), subCategory("Organ", kOrgan)}};
}

} // namespace kuvaro::demo
