// SPDX-License-Identifier: GPL-2.0-or-later
// Bass loops: riffs written one token per 16th step (a note name starts a note, "-" holds it, "." rests; "|"
// only marks the beats for the reader), each played by one of the bass instruments.
#include "tools/demo/library/Categories.h"

#include "tools/demo/instruments/TonalVoices.h"
#include "tools/demo/library/Music.h"

#include <stdexcept>
#include <string>
#include <string_view>

namespace kuvaro::demo {
namespace {

// Turns tables of bass riffs into sample recipes; no audio is made until a recipe's notes function
// is called. Each row goes through subCategory to bassSample, which checks the riff's length,
// copies the row's settings into a recipe and stores a closure. When run, that closure turns the
// riff into timed notes and adds each to the buffer with the row's voice. A riff of the wrong
// length throws while the category is being built, before anything is rendered.
enum class BassVoice { Sub, Saw, Finger };

struct BassLoop {
    const char* name;
    double bpm;
    int bars;
    BassVoice voice;
    std::string_view riff;
    // Rows fill these members by position, so one that changes legato or rate must also give swing
    // and saw, as Soul Bass does with 0.1, {}, 0.9, 48000.
    double swing = 0.0;
    SawBassSound saw = {};
    double legato = 0.9;
    int rate = 44100;
};

SampleRecipe bassSample(const BassLoop& loop) {
    // A bar is 16 steps, so a 2-bar riff needs 32 and the 4-bar Saw Bass Am needs 64. A token too
    // many or too few would put the riff out of line with the loop's length.
    if (melodySteps(loop.riff) != loop.bars * 16) {
        throw std::invalid_argument(std::string(loop.name) + ": the riff does not fill its bars");
    }
    SampleRecipe recipe;
    recipe.name = loop.name;
    recipe.bpm = loop.bpm;
    recipe.bars = loop.bars;
    recipe.rate = loop.rate;
    recipe.channels = 1;
    // The row is captured by value, so the recipe does not rely on the BassLoop it was built from.
    // Its name and riff still point at characters that must outlive it, as string literals do.
    recipe.notes = [loop](AudioBuffer& out, SampleContext& context) {
        const Groove groove{loop.bpm, 4, loop.swing};
        for (const NoteEvent& note : melody(loop.riff, groove, 0.9, loop.legato)) {
            switch (loop.voice) {
            case BassVoice::Sub:
                subBass(out, note);
                break;
            case BassVoice::Saw:
                sawBass(out, note, loop.saw);
                break;
            case BassVoice::Finger:
                // Of the three voices only this one is handed the generator, which it needs for
                // its burst of noise.
                pluckBass(out, note, 0.5, context.random);
                break;
            }
        }
    };
    return recipe;
}

// clang-format off
const BassLoop kSubBass[] = {
    {"Sub Bass A 120bpm", 120, 2, BassVoice::Sub,
     "A1 - - - | - - . A1 | . . C2 - | . . G1 - |"
     "A1 - - - | - - . A1 | . . E1 - | - - G1 -"},
    {"Sub Bass B 90bpm", 90, 2, BassVoice::Sub,
     "D2 - - - | - - - - | - - . D2 | . . F2 - |"
     "C2 - - - | - - - - | A1 - - - | - - . ."},
    {"Sub Bass C 140bpm", 140, 2, BassVoice::Sub,
     "F1 - - - | - - - . | . . F1 - | - - Ab1 - |"
     "C2 - - - | - - - - | Bb1 - - - | - - . ."},
    {"Sub Pulse 124bpm", 124, 1, BassVoice::Sub,
     ". . G1 - | . . G1 - | . . G1 - | . . Bb1 -"},
};

// Fields left out of a row's inner braces keep the SawBassSound defaults: detune stays 0.08 in all
// four rows, and square stays 0.0 except in Square Bass.
const BassLoop kSynthBass[] = {
    // The demo song's bass: A minor, F, C, G.
    {"Saw Bass Am 110bpm", 110, 4, BassVoice::Saw,
     "A1 - . A1 | . . A2 . | A1 - . A1 | . . G1 . |"
     "F1 - . F1 | . . F2 . | F1 - . F1 | . . E1 . |"
     "C2 - . C2 | . . C3 . | C2 - . C2 | . . B1 . |"
     "G1 - . G1 | . . G2 . | G1 - . G1 | . . E1 .",
     0.0, {.cutoff = 160, .envelope = 1400, .filterDecay = 0.10, .resonance = 3.0}},
    {"Acid Line 126bpm", 126, 1, BassVoice::Saw,
     "E2 E2 E3 E2 | . E2 G2 E2 | D3 E2 . E2 | B2 E2 E3 D3",
     0.0, {.cutoff = 220, .envelope = 2600, .filterDecay = 0.08, .resonance = 9.0}, 0.7},
    {"Square Bass 96bpm", 96, 2, BassVoice::Saw,
     "C2 - - . | C2 . Eb2 - | . F2 . G2 | - - Bb1 - |"
     "C2 - - . | C2 . Eb2 - | . G2 . F2 | - - Eb2 -",
     0.1, {.cutoff = 300, .envelope = 900, .filterDecay = 0.2, .resonance = 1.5, .square = 0.7}},
    {"Disco Octaves 118bpm", 118, 1, BassVoice::Saw,
     "D2 - D3 - | D2 - D3 - | F2 - F3 - | G2 - G3 -",
     0.0, {.cutoff = 250, .envelope = 1600, .filterDecay = 0.09, .resonance = 2.0}, 0.8},
};

const BassLoop kFingerBass[] = {
    {"Funk Bass 96bpm", 96, 2, BassVoice::Finger,
     "E1 - . E2 | . . E1 . | G1 - A1 . | . B1 . D2 |"
     "E1 - . E2 | . . E1 . | D2 - B1 . | A1 . G1 .", 0.06},
    {"Finger Bass 92bpm", 92, 2, BassVoice::Finger,
     "A1 - - . | A1 . C2 . | D2 - . E2 | . . G1 . |"
     "A1 - - . | A1 . E2 . | D2 . C2 . | G1 - . .", 0.08},
    {"Walking Bass 120bpm", 120, 2, BassVoice::Finger,
     "G1 - - - | A1 - - - | Bb1 - - - | B1 - - - |"
     "C2 - - - | E2 - - - | G2 - - - | E2 - - -", 0.0, {}, 0.95},
    {"Soul Bass 84bpm", 84, 2, BassVoice::Finger,
     "C2 - - - | - . G1 . | Bb1 - - . | C2 . . . |"
     "F1 - - - | - . A1 . | C2 - . D2 | Eb2 - E2 -", 0.1, {}, 0.9, 48000},
};
// clang-format on

template <std::size_t N> SubCategoryRecipe subCategory(const char* name, const BassLoop (&loops)[N]) {
    SubCategoryRecipe sub{name, {}};
    for (const BassLoop& loop : loops) {
        sub.samples.push_back(bassSample(loop));
    }
    return sub;
}

} // namespace

// Each table has four rows, the fewest checkLibrary accepts, so a row taken out needs another in
// its place. The order here is free because demoLibrary sorts by name.
CategoryRecipe bassCategory() {
    return {"Bass",
            {subCategory("Sub Bass", kSubBass), subCategory("Synth Bass", kSynthBass),
             subCategory("Finger Bass", kFingerBass)}};
}

} // namespace kuvaro::demo
