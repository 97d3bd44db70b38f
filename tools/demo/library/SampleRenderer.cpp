// SPDX-License-Identifier: GPL-2.0-or-later
#include "tools/demo/library/SampleRenderer.h"

#include "tools/demo/dsp/Filter.h"

#include <algorithm>
#include <cmath>

namespace kuvaro::demo {
namespace {

// Room for tails that ring past a loop's end before they are folded back onto its start.
constexpr double kTailSeconds = 6.0;

// Renders a recipe in floating point and converts the result to 16-bit samples. renderSample sizes
// the buffer, runs the notes, hands over to finishLoop or finishPhrase by kind, mixes down if mono
// is asked for, and sets the level last. Loops get extra room for ringing notes, which is then
// folded back; phrases are rendered at their exact length.
void finishLoop(AudioBuffer& buffer, const SampleRecipe& recipe, std::size_t length) {
    buffer.wrapToLength(length);
    if (recipe.effect) {
        buffer.processLooped(recipe.effect);
    }
    buffer.removeMean();
}

void finishPhrase(AudioBuffer& buffer, const SampleRecipe& recipe) {
    if (recipe.effect) {
        recipe.effect(buffer);
    }
    // A high-pass far below the music takes out DC without touching the phrase's silence at its edges.
    for (int c = 0; c < 2; ++c) {
        // The filter carries state from sample to sample, so each channel needs its own.
        OnePole dcBlock;
        dcBlock.set(12.0, buffer.rate());
        double* samples = buffer.channel(c);
        for (std::size_t i = 0; i < buffer.frames(); ++i) {
            samples[i] = dcBlock.highPass(samples[i]);
        }
    }
    // Comes last so that whatever the effect and the filter leave at the edges is faded too.
    buffer.fadeEdges(0.001, recipe.fadeOut);
}

std::int16_t toPcm16(double value) {
    // The limits are long because lround returns long and std::clamp needs matching types. The
    // range is symmetric: -32768 is not produced.
    return static_cast<std::int16_t>(std::clamp(std::lround(value * 32767.0), -32767L, 32767L));
}

} // namespace

RenderedSample renderSample(const SampleRecipe& recipe) {
    const std::size_t length = loopFrames(recipe.bpm, recipe.bars, recipe.rate);
    const bool loop = recipe.kind == SampleKind::Loop;
    AudioBuffer buffer(loop ? length + framesFor(kTailSeconds, recipe.rate) : length, recipe.rate);
    Random random(seedFromName(recipe.name));
    SampleContext context{recipe.bpm, recipe.bars, static_cast<double>(recipe.rate), random};
    // `notes` must be set, as calling an empty std::function throws; only `effect` may be left
    // out.
    recipe.notes(buffer, context);
    if (loop) {
        finishLoop(buffer, recipe, length);
    } else {
        finishPhrase(buffer, recipe);
    }
    if (recipe.channels == 1) {
        double* left = buffer.channel(0);
        double* right = buffer.channel(1);
        for (std::size_t i = 0; i < length; ++i) {
            // Averaging can lower the peak where the channels differ, so it has to happen before
            // the level is set.
            left[i] = right[i] = 0.5 * (left[i] + right[i]);
        }
    }
    buffer.normalise(kTargetPeak);

    RenderedSample rendered;
    rendered.rate = recipe.rate;
    rendered.channels = recipe.channels;
    rendered.samples.resize(length * static_cast<std::size_t>(recipe.channels));
    const double* left = buffer.channel(0);
    const double* right = buffer.channel(1);
    for (std::size_t i = 0; i < length; ++i) {
        if (recipe.channels == 1) {
            rendered.samples[i] = toPcm16(left[i]);
        } else {
            rendered.samples[2 * i] = toPcm16(left[i]);
            rendered.samples[2 * i + 1] = toPcm16(right[i]);
        }
    }
    return rendered;
}

} // namespace kuvaro::demo
