// SPDX-License-Identifier: GPL-2.0-or-later
#include "tools/demo/instruments/FxVoices.h"

#include "tools/demo/dsp/Effects.h"
#include "tools/demo/dsp/Envelope.h"
#include "tools/demo/dsp/Filter.h"
#include "tools/demo/dsp/Oscillator.h"
#include "tools/demo/instruments/DrumVoices.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace kuvaro::demo {

// Fills a buffer from frame 0 with a transition effect, stopping at the requested length or at the
// buffer's end, whichever comes first. Most of the effects follow a progress value x that runs
// from 0 to just under 1 and steers filter pitch and level together; impact works in seconds
// instead. Moving filters are retuned once per 16 frames, beginning with frame 0 so that they are
// set before their first use. Left and right noise are drawn in separate statements, left first,
// which keeps the output repeatable. reverseCymbal borrows ride from the drum voices and reads it
// backwards.
void riser(AudioBuffer& out, double length, const RiserSound& sound, Random& random) {
    const double rate = out.rate();
    const std::size_t frames = std::min(framesFor(length, rate), out.frames());
    StateVariableFilter bandLeft, bandRight, toneFilter;
    std::vector<Oscillator> saws;
    // Start phases of 0, 0.23, 0.46 and 0.69 cycles keep the saws from jumping together on the
    // first frames.
    for (int v = 0; v < 4; ++v) {
        saws.emplace_back(Wave::Saw, 0.23 * v);
    }
    for (std::size_t i = 0; i < frames; ++i) {
        const double x = static_cast<double>(i) / static_cast<double>(frames); // 0..1 through the rise
        // An exponential sweep, so equal steps of x * x are equal musical intervals; both ends
        // must be above zero. With 250 and 9000 Hz, x = 0.5 gives 250 * 36^0.25, about 612 Hz.
        const double hz = sound.lowHz * std::pow(sound.highHz / sound.lowHz, x * x);
        if (i % 16 == 0) {
            bandLeft.set(hz, 2.5, rate);
            bandRight.set(hz * 1.06, 2.5, rate);
            toneFilter.set(600.0 + 8000.0 * x * x, 1.0, rate);
        }
        const double note = sound.startNote + sound.semitones * x * x;
        double tone = 0.0;
        for (std::size_t v = 0; v < saws.size(); ++v) {
            // Spreads the four saws around the note at -0.12, -0.04, 0.04 and 0.12 semitones.
            tone += saws[v].next(noteHz(note + 0.08 * (static_cast<double>(v) - 1.5)), rate);
        }
        tone = toneFilter.lowPass(tone * 0.25);
        const double swell = x * x;
        // Each side gets its own noise but the same tone, so the noise sounds wide and the saws
        // stay in the centre.
        const double left =
            bandLeft.bandPass(random.bipolar()) * 1.5 * (1.0 - sound.tone) + tone * sound.tone;
        const double right =
            bandRight.bandPass(random.bipolar()) * 1.5 * (1.0 - sound.tone) + tone * sound.tone;
        out.add(static_cast<std::ptrdiff_t>(i), left * swell, right * swell);
    }
}

void downSweep(AudioBuffer& out, double length, double highHz, double lowHz, Random& random) {
    const double rate = out.rate();
    const std::size_t frames = std::min(framesFor(length, rate), out.frames());
    StateVariableFilter bandLeft, bandRight;
    for (std::size_t i = 0; i < frames; ++i) {
        const double x = static_cast<double>(i) / static_cast<double>(frames);
        // The square root makes the fall fastest at the start: from 8000 to 500 Hz, a quarter of
        // the way through is already at 2000 Hz. Both frequencies must be above zero.
        const double hz = highHz * std::pow(lowHz / highHz, std::sqrt(x));
        if (i % 16 == 0) {
            bandLeft.set(hz, 3.0, rate);
            bandRight.set(hz * 0.94, 3.0, rate);
        }
        // Quick in, long fall out.
        const double level = std::fmin(x / 0.02, 1.0) * (1.0 - x) * (1.0 - x);
        // One draw per statement: the order of a call's arguments is the compiler's choice.
        const double left = bandLeft.bandPass(random.bipolar()) * level;
        const double right = bandRight.bandPass(random.bipolar()) * level;
        out.add(static_cast<std::ptrdiff_t>(i), left, right);
    }
}

void impact(AudioBuffer& out, double boomHz, double tail, Random& random) {
    const double rate = out.rate();
    // Capping the length before it reaches decay lets the envelopes know the real end: a tail of
    // 0.5 s asks for 3 s, but a 2 s buffer makes it 2.
    const double length = std::min(tail * 6.0, static_cast<double>(out.frames()) / rate);
    const std::size_t frames = framesFor(length, rate);
    StateVariableFilter crackFilter, tailLeft, tailRight;
    crackFilter.set(2500.0, 0.7, rate);
    tailLeft.set(900.0, 0.6, rate);
    tailRight.set(850.0, 0.6, rate);
    double phase = 0.0;
    for (std::size_t i = 0; i < frames; ++i) {
        const double t = static_cast<double>(i) / rate;
        // Falls from twice boomHz to half of it, so 50 means 100 Hz sinking towards 25 Hz.
        phase += boomHz * (0.5 + 1.5 * std::exp(-t / 0.08)) / rate;
        const double rise = std::fmin(t / 0.002, 1.0);
        const double boom = sine(phase) * decay(t, tail * 0.6, length) * rise;
        const double crack = crackFilter.lowPass(random.bipolar()) * decay(t, 0.03, 0.3) * 0.8;
        const double left = tailLeft.lowPass(random.bipolar()) * decay(t, tail, length) * 0.6;
        const double right = tailRight.lowPass(random.bipolar()) * decay(t, tail, length) * 0.6;
        // Boom and crack are saturated together, while the stereo tails are added afterwards and
        // so are not squashed by the boom.
        const double centre = saturate(boom * 1.2 + crack, 1.5) * rise;
        out.add(static_cast<std::ptrdiff_t>(i), centre + left * rise, centre + right * rise);
    }
}

void swoosh(AudioBuffer& out, double length, double centreHz, Random& random) {
    const double rate = out.rate();
    const std::size_t frames = std::min(framesFor(length, rate), out.frames());
    StateVariableFilter band;
    for (std::size_t i = 0; i < frames; ++i) {
        const double x = static_cast<double>(i) / static_cast<double>(frames);
        // Up and back down in pitch, loudest in the middle, travelling from left to right.
        const double bell = std::sin(kPi * x);
        if (i % 16 == 0) {
            // The exponent runs from -0.5 to 0.5 and back, so the band goes from half centreHz up
            // to double and down again: 1000 gives 500, 2000, 500 Hz.
            band.set(centreHz * std::pow(4.0, bell - 0.5), 1.8, rate);
        }
        out.addPanned(static_cast<std::ptrdiff_t>(i), band.bandPass(random.bipolar()) * bell * bell * 1.4,
                      -0.9 + 1.8 * x);
    }
}

void reverseCymbal(AudioBuffer& out, double length, Random& random) {
    const double rate = out.rate();
    const std::size_t frames = std::min(framesFor(length, rate), out.frames());
    // A scratch buffer, so that only the cymbal is reversed and not what out already holds.
    AudioBuffer cymbal(frames, rate);
    ride(cymbal, 0.0, 1.0, -0.2, random);
    // A second strike 3 ms later, with fresh noise and the opposite side, widens the sound.
    ride(cymbal, 0.003, 0.8, 0.3, random);
    // Played backwards: the decay becomes a swell, and the strike lands at the end of the phrase.
    for (std::size_t i = 0; i < frames; ++i) {
        // The loop body does not run for zero frames, so this subtraction cannot wrap. A ride
        // lasts 1.6 s, so a length of 2 s begins with about 0.4 s that the strikes do not reach.
        const std::size_t from = frames - 1 - i;
        const double x = static_cast<double>(i) / static_cast<double>(frames);
        // The ramp starts from zero, so a cymbal cut short by the buffer still enters without a
        // jump.
        out.add(static_cast<std::ptrdiff_t>(i), cymbal.channel(0)[from] * x, cymbal.channel(1)[from] * x);
    }
}

} // namespace kuvaro::demo
