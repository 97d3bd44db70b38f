// SPDX-License-Identifier: GPL-2.0-or-later
// What the demo library is made of: categories of sub-categories of samples, each sample a name, a tempo, a
// length in bars, a format and the code that plays it. The category tables build these; the writer renders
// them into the folder tree the content tool reads.
#pragma once

#include "tools/demo/dsp/AudioBuffer.h"
#include "tools/demo/dsp/Random.h"

#include <cstddef>
#include <functional>
#include <string>
#include <vector>

namespace kuvaro::demo {

constexpr std::size_t kMaxSampleName = 23; // what a content record holds
constexpr int kBeatsPerBar = 4;

enum class SampleKind {
    Loop,   // plays seamlessly end to start: tails are folded onto the start
    Phrase, // starts and ends in silence
};

// What a sample's code is given: the timing, and a generator seeded from the sample's name.
struct SampleContext {
    double bpm;
    int bars;
    double rate;
    Random& random;

    double beat() const { return 60.0 / bpm; }
    double bar() const { return kBeatsPerBar * beat(); }
};

using RenderNotes = std::function<void(AudioBuffer&, SampleContext&)>;
using RenderEffect = std::function<void(AudioBuffer&)>;

struct SampleRecipe {
    std::string name; // without ".wav", carries "NNNbpm"
    double bpm = 120.0;
    int bars = 1;
    int rate = 44100;
    int channels = 2;
    SampleKind kind = SampleKind::Loop;
    RenderNotes notes;
    RenderEffect effect;    // optional, after the notes (run looped for loops)
    double fadeOut = 0.005; // seconds, phrases only: how the very end is brought to silence
};

struct SubCategoryRecipe {
    std::string name;
    std::vector<SampleRecipe> samples;
};

struct CategoryRecipe {
    std::string name;
    std::vector<SubCategoryRecipe> subCategories;
};

// The tempo written in a name as "NNNbpm", or 0 when it has none.
double tempoInName(const std::string& name);

// The exact whole-bar length of a loop in frames: round(bars x 4 x 60 / bpm x rate).
std::size_t loopFrames(double bpm, int bars, int rate);

// A sample's file name inside its sub-category folder.
std::string fileName(const SampleRecipe& sample);

// The order the content tool lists folders and files in: by name, compared as lower-case text.
bool nameOrderLess(const std::string& a, const std::string& b);

} // namespace kuvaro::demo
