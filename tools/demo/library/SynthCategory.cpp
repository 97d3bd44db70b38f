// SPDX-License-Identifier: GPL-2.0-or-later
// Synth loops: pads holding one chord per bar, arpeggios breaking the chords into 16ths, and lead lines
// written one token per step like the bass riffs.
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

// Turns tables of pads, arpeggios and lead lines into sample recipes. Each kind has its own table
// row type and a function that fills a recipe from it, starting from baseRecipe and adding two
// closures, one for the notes and one for the effect. synthCategory runs through the tables and
// sorts the recipes into sub-categories. No sound is made here: the closures run later, when a
// recipe is rendered.
SampleRecipe baseRecipe(const char* name, double bpm, int bars, int rate, int channels) {
    SampleRecipe recipe;
    recipe.name = name;
    recipe.bpm = bpm;
    recipe.bars = bars;
    recipe.rate = rate;
    recipe.channels = channels;
    return recipe;
}

// The number of chords also sets the length in bars, so a pad cannot disagree with its own length.
struct PadLoop {
    const char* name;
    double bpm;
    std::vector<std::string_view> chords; // one per bar
    int lowest;
    PadSound sound = {};
    int rate = 44100;
};

SampleRecipe padSample(const PadLoop& loop) {
    SampleRecipe recipe = baseRecipe(loop.name, loop.bpm, static_cast<int>(loop.chords.size()), loop.rate, 2);
    // The row is captured by value, so the recipe can be copied and rendered later without
    // depending on the row passed in.
    recipe.notes = [loop](AudioBuffer& out, SampleContext&) {
        const Groove groove{loop.bpm};
        for (std::size_t bar = 0; bar < loop.chords.size(); ++bar) {
            const double time = static_cast<double>(bar) * kBeatsPerBar * groove.beat();
            // Held to the bar line: the release overlaps the next chord, and the last one wraps to the start.
            const double gate = kBeatsPerBar * groove.beat();
            for (const int pitch : chordVoicing(loop.chords[bar], loop.lowest)) {
                pad(out, {time, gate, static_cast<double>(pitch), 0.8}, loop.sound);
            }
            // The root in octave 2 lies between 36 and 47, below every `lowest` in the table, and
            // is played more softly than the 0.8 of the chord.
            pad(out, {time, gate, static_cast<double>(chordRoot(loop.chords[bar], 2)), 0.6}, loop.sound);
        }
    };
    recipe.effect = [](AudioBuffer& buffer) { roomReverb(buffer, 0.85, 0.3, 0.35); };
    return recipe;
}

// The chords set the number of bars, as for pads. The pattern may be shorter than a bar, since
// arpeggio repeats it to fill the 16 steps.
struct ArpLoop {
    const char* name;
    double bpm;
    std::vector<std::string_view> chords; // one per bar
    std::vector<int> pattern;             // chord-note indices, one per 16th
    int lowest;
    double brightness = 0.6;
    double echo = 0.75; // delay in beats
    int rate = 44100;
};

SampleRecipe arpSample(const ArpLoop& loop) {
    SampleRecipe recipe = baseRecipe(loop.name, loop.bpm, static_cast<int>(loop.chords.size()), loop.rate, 2);
    recipe.notes = [loop](AudioBuffer& out, SampleContext&) {
        const Groove groove{loop.bpm};
        const std::vector<NoteEvent> notes =
            arpeggio(loop.chords, loop.pattern, loop.lowest, 16, groove, 0.7);
        for (std::size_t i = 0; i < notes.size(); ++i) {
            // There is one note per step and 16 per bar, so a given step gets the same sign in
            // every bar.
            synthPluck(out, notes[i], i % 2 == 0 ? -0.25 : 0.25, loop.brightness);
        }
    };
    // Converts beats to seconds here because the effect is given only the buffer, not the tempo.
    // At 120 bpm, 0.75 beats is 0.375 s, or three 16ths.
    const double echo = loop.echo * 60.0 / loop.bpm;
    recipe.effect = [echo](AudioBuffer& buffer) { pingPongDelay(buffer, echo, 0.4, 0.35); };
    return recipe;
}

// Unlike the other two row types this one states its bars, because a line of single steps does not
// show them; leadSample checks the two against each other.
struct LeadLoop {
    const char* name;
    double bpm;
    int bars;
    std::string_view line; // one token per 16th
    LeadSound sound = {};
    int channels = 1;
    int rate = 44100;
};

SampleRecipe leadSample(const LeadLoop& loop) {
    // Bar lines are not counted, so four bars need exactly 64 tokens. A miscounted line throws
    // while the category is being built, before any rendering.
    if (melodySteps(loop.line) != loop.bars * 16) {
        throw std::invalid_argument(std::string(loop.name) + ": the line does not fill its bars");
    }
    SampleRecipe recipe = baseRecipe(loop.name, loop.bpm, loop.bars, loop.rate, loop.channels);
    recipe.notes = [loop](AudioBuffer& out, SampleContext&) {
        for (const NoteEvent& note : melody(loop.line, Groove{loop.bpm}, 0.85, 0.92)) {
            lead(out, note, loop.sound);
        }
    };
    // Three 16ths at the loop's own tempo: about 0.43 s at 105 bpm.
    const double echo = 0.75 * 60.0 / loop.bpm;
    recipe.effect = [echo](AudioBuffer& buffer) {
        // The delay runs first, so its echoes pass through the reverb as well.
        pingPongDelay(buffer, echo, 0.3, 0.25);
        roomReverb(buffer, 0.5, 0.5, 0.15);
    };
    return recipe;
}

// clang-format off
const PadLoop kPads[] = {
    // The demo song's chords.
    {"Warm Pad Am 110bpm", 110, {"Am7", "Fmaj7", "C", "G"}, 57},
    {"Dark Pad 90bpm", 90, {"Cm", "Ab"}, 55, {.cutoff = 800, .sweep = 0.4}},
    {"Airy Pad 120bpm", 120, {"Dmaj7", "Gmaj7"}, 62, {.voices = 6, .detune = 0.2, .cutoff = 2600}, 48000},
    {"Strings Pad 80bpm", 80, {"Em"}, 59, {.voices = 4, .detune = 0.1, .cutoff = 1800, .attack = 0.3}},
};

// Eight-entry patterns play twice per bar. Indices reach past the chord on purpose: Am from 57 is
// 57, 60, 64, so in the Trance Arp index 3 is 69 and index 5 is 76.
const ArpLoop kArps[] = {
    // The demo song's chords.
    {"Arp Am 120bpm", 120, {"Am7", "Fmaj7", "C", "G"}, {0, 1, 2, 3, 4, 3, 2, 1}, 57},
    {"Trance Arp 138bpm", 138, {"Am", "F"}, {0, 2, 4, 2, 3, 5, 3, 1}, 57, 0.8},
    {"Pluck Arp 128bpm", 128, {"Cm7"}, {0, 4, 2, 6, 3, 5, 1, 7}, 55, 0.5, 0.5},
    {"Dreamy Arp 90bpm", 90, {"Dmaj7", "Bm7"}, {0, 1, 2, 3, 5, 6, 7, 4}, 62, 0.4},
};

// The compiler joins the quoted rows of an entry into one line. A row must therefore end in a bar
// line or space if another follows, or its last token would run into the next one. In the first
// entry each row is one bar of 16 tokens.
const LeadLoop kLeads[] = {
    // The demo song's hook, over A minor, F, C, G.
    {"Lead Hook Am 105bpm", 105, 4,
     "E5 - - - | - - C5 - | D5 - E5 - | - - . . |"
     "C5 - - - | - - A4 - | C5 - D5 - | - - . . |"
     "G5 - - - | - - E5 - | D5 - C5 - | - - . . |"
     "D5 - - - | - - B4 - | D5 - - - | - - . .",
     {.cutoff = 2600, .vibrato = 0.2}, 2},
    {"Saw Lead 128bpm", 128, 2,
     "A4 - . A4 | C5 - . D5 | - - E5 - | . . D5 - |"
     "C5 - . A4 | - - G4 - | A4 - - - | - - . .",
     {.detune = 0.15, .cutoff = 3000}},
    {"Glide Lead 140bpm", 140, 2,
     "F5 - - - | - - - - | Eb5 - - - | C5 - - - |"
     "Ab4 - - - | - - - - | G4 - - - | - - . .",
     {.cutoff = 2000, .vibrato = 0.35, .glide = 0.05}},
    {"Retro Lead 115bpm", 115, 2,
     "D5 . D5 . | F5 . D5 . | G5 - F5 - | E5 - C5 - |"
     "D5 - - - | A4 - - - | C5 - D5 - | - - . .",
     {.detune = 0.05, .cutoff = 1800, .vibrato = 0.15}, 1, 48000},
};
// clang-format on

} // namespace

CategoryRecipe synthCategory() {
    // The order matters: the loops below reach these sub-categories by index 0, 1 and 2.
    CategoryRecipe category{"Synth", {{"Pads", {}}, {"Arps", {}}, {"Leads", {}}}};
    for (const PadLoop& loop : kPads) {
        category.subCategories[0].samples.push_back(padSample(loop));
    }
    for (const ArpLoop& loop : kArps) {
        category.subCategories[1].samples.push_back(arpSample(loop));
    }
    for (const LeadLoop& loop : kLeads) {
        category.subCategories[2].samples.push_back(leadSample(loop));
    }
    return category;
}

} // namespace kuvaro::demo
