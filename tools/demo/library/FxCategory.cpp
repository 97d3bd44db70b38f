// SPDX-License-Identifier: GPL-2.0-or-later
// Transition effects, each a phrase that starts and ends in silence: risers and builds that peak at the end
// of their last bar, impacts that decay within their bars, and sweeps.
#include "tools/demo/library/Categories.h"

#include "tools/demo/dsp/Effects.h"
#include "tools/demo/instruments/DrumVoices.h"
#include "tools/demo/instruments/FxVoices.h"

#include <algorithm>
#include <cmath>
#include <utility>

namespace kuvaro::demo {
namespace {

// Builds the transition effects as phrase recipes whose sound comes from closures over the effect
// and drum voices. phrase fills in the shared fields and adds a reverb only when asked; fxCategory
// creates three empty groups and then appends recipes to each. Effects that span the phrase work
// out their length from the context's bar count and bar length when rendered, so they follow a
// change of tempo or bars.
SampleRecipe phrase(const char* name, double bpm, int bars, int rate, int channels, RenderNotes notes,
                    double room = 0.0, double fadeOut = 0.005) {
    SampleRecipe recipe;
    recipe.name = name;
    recipe.bpm = bpm;
    recipe.bars = bars;
    recipe.rate = rate;
    recipe.channels = channels;
    recipe.kind = SampleKind::Phrase;
    recipe.notes = std::move(notes);
    recipe.fadeOut = fadeOut;
    // A room of 0, the default, leaves the effect unset and the phrase dry.
    if (room > 0.0) {
        recipe.effect = [room](AudioBuffer& buffer) { roomReverb(buffer, 0.7, 0.5, room); };
    }
    return recipe;
}

// A snare roll that doubles its rate every bar and swells into the drop.
void snareBuild(AudioBuffer& out, SampleContext& context) {
    const SnareSound sound{220.0, 0.05, 0.12, 5000.0, 0.5};
    const int bars = context.bars;
    for (int bar = 0; bar < bars; ++bar) {
        // The shift doubles the hits with each bar and is capped at 3, or 32 hits. Four bars give
        // 4, 8, 16 and 32; a two-bar build starts one stage later, with 8 and then 16.
        const int hitsPerBar = 4 << std::min(bar + (bars == 2 ? 1 : 0), 3);
        for (int h = 0; h < hitsPerBar; ++h) {
            // The level follows the square of this position: 0.25 at the start, 0.44 halfway and
            // 0.95 on the last hit of a two-bar roll, where position is (1 + 15 / 16) / 2 = 0.97.
            const double position = (bar + static_cast<double>(h) / hitsPerBar) / bars; // 0..1
            snare(out, position * bars * context.bar(), 0.25 + 0.75 * position * position, 0.0, sound,
                  context.random);
        }
    }
}

} // namespace

CategoryRecipe fxCategory() {
    CategoryRecipe category{"FX", {{"Risers", {}}, {"Impacts", {}}, {"Sweeps", {}}}};
    // These references point into the subCategories vector, so a new group belongs in the
    // initialiser above; adding one later could move the vector's elements and leave them
    // dangling.
    std::vector<SampleRecipe>& risers = category.subCategories[0].samples;
    std::vector<SampleRecipe>& impacts = category.subCategories[1].samples;
    std::vector<SampleRecipe>& sweeps = category.subCategories[2].samples;

    // The demo song's build.
    risers.push_back(phrase("Noise Riser 110bpm", 110, 2, 44100, 2, [](AudioBuffer& out, SampleContext& c) {
        riser(out, c.bars * c.bar(), RiserSound{}, c.random);
    }));
    risers.push_back(phrase("Tone Riser 128bpm", 128, 2, 48000, 2, [](AudioBuffer& out, SampleContext& c) {
        riser(out, c.bars * c.bar(),
              {.lowHz = 400, .highHz = 6000, .semitones = 36, .startNote = 40, .tone = 0.7}, c.random);
    }));
    risers.push_back(phrase("Snare Build 125bpm", 125, 2, 44100, 1, snareBuild, 0.0));
    risers.push_back(
        phrase("Reverse Cymbal 120bpm", 120, 1, 44100, 2,
               [](AudioBuffer& out, SampleContext& c) { reverseCymbal(out, c.bars * c.bar(), c.random); }));

    // The last two arguments are the reverb amount and a fadeOut of 1.0 in place of the default
    // 0.005, which gives the ringing tail a longer way down to silence.
    impacts.push_back(phrase(
        "Impact Boom 120bpm", 120, 2, 44100, 2,
        [](AudioBuffer& out, SampleContext& c) { impact(out, 55.0, 0.55, c.random); }, 0.25, 1.0));
    impacts.push_back(phrase(
        "Big Hit 90bpm", 90, 1, 48000, 2,
        [](AudioBuffer& out, SampleContext& c) {
            impact(out, 48.0, 0.4, c.random);
            // Starts at 0.0, together with the impact, and adds its punch to the same buffer.
            kick(out, 0.0, 1.0, {.startHz = 200, .endHz = 40, .decay = 0.5, .drive = 3.0}, c.random);
        },
        0.3, 1.0));
    impacts.push_back(phrase("Sub Drop 100bpm", 100, 1, 44100, 1, [](AudioBuffer& out, SampleContext& c) {
        kick(out, 0.0, 1.0,
             {.startHz = 110, .endHz = 30, .pitchTau = 0.4, .decay = 0.35, .click = 0.1, .drive = 1.2},
             c.random);
    }));
    impacts.push_back(phrase(
        "Thunder Hit 80bpm", 80, 1, 44100, 2,
        [](AudioBuffer& out, SampleContext& c) { impact(out, 40.0, 0.45, c.random); }, 0.4, 1.0));

    sweeps.push_back(phrase("Down Sweep 120bpm", 120, 2, 44100, 1, [](AudioBuffer& out, SampleContext& c) {
        downSweep(out, c.bars * c.bar(), 9000.0, 150.0, c.random);
    }));
    // The swoosh lasts one bar, which is the whole phrase only while bars is 1.
    sweeps.push_back(phrase(
        "Swoosh 128bpm", 128, 1, 44100, 2,
        [](AudioBuffer& out, SampleContext& c) { swoosh(out, c.bar(), 1500.0, c.random); }, 0.2, 0.3));
    sweeps.push_back(phrase("Noise Sweep 110bpm", 110, 4, 44100, 1, [](AudioBuffer& out, SampleContext& c) {
        // Rises over the first half, bars 1 and 2 of 4, up to the 5000 Hz at which the fall
        // begins, so the two halves join.
        riser(out, 0.5 * c.bars * c.bar(), {.lowHz = 150, .highHz = 5000, .tone = 0.0}, c.random);
        // downSweep is given a length but no start time, so the fall is rendered from the start of
        // its own buffer and then mixed in at the midpoint.
        AudioBuffer fall(out.frames(), out.rate());
        downSweep(fall, 0.5 * c.bars * c.bar(), 5000.0, 150.0, c.random);
        // The offset is in frames: two bars at 110 bpm last 4.364 seconds, which at 44100 Hz
        // rounds to 192436.
        out.mix(fall, 1.0, static_cast<std::ptrdiff_t>(std::llround(0.5 * c.bars * c.bar() * out.rate())));
    }));
    sweeps.push_back(phrase("Air Swoosh 96bpm", 96, 1, 48000, 2, [](AudioBuffer& out, SampleContext& c) {
        swoosh(out, c.bar(), 3500.0, c.random);
    }));
    return category;
}

} // namespace kuvaro::demo
