// SPDX-License-Identifier: GPL-2.0-or-later
#include "tools/demo/instruments/DrumVoices.h"

#include "tools/demo/dsp/Effects.h"
#include "tools/demo/dsp/Envelope.h"
#include "tools/demo/dsp/Filter.h"
#include "tools/demo/dsp/Oscillator.h"

#include <array>
#include <cmath>

namespace kuvaro::demo {
namespace {

// Renders one percussion hit per call and mixes it into the caller's buffer. A voice rounds its
// start time to the nearest frame here, takes its duration from its decay settings or a constant,
// sets its filters once, then computes and adds one frame at a time. Phases and filter states are
// locals, so overlapping hits simply sum. What hits share is the Random passed in: adding,
// dropping or reordering a draw changes the noise of this hit and of whatever is drawn from that
// generator afterwards. Loops are not clipped to the buffer here, so a tail running past its end
// is left to addPanned.
std::ptrdiff_t startFrame(const AudioBuffer& out, double time) {
    return static_cast<std::ptrdiff_t>(std::llround(time * out.rate()));
}

// Six detuned square waves at inharmonic ratios: the metallic body of hats and cymbals.
class MetalCluster {
public:
    // Fixes the six frequencies once, since they stay constant for the life of a hit. A base of
    // 410 gives 410 Hz, then 593.3 Hz (410 * 1.4471), up to 1092.1 Hz for the last.
    explicit MetalCluster(double base) {
        static constexpr std::array<double, 6> kRatios = {1.0, 1.4471, 1.617, 1.9265, 2.5028, 2.6637};
        for (std::size_t i = 0; i < kRatios.size(); ++i) {
            hz_[i] = base * kRatios[i];
        }
    }
    // Moves all six oscillators on by one frame, so it must be called once per output frame; a
    // second call in the same frame would double the pitch.
    double next(double rate) {
        double sum = 0.0;
        for (std::size_t i = 0; i < oscillators_.size(); ++i) {
            sum += oscillators_[i].next(hz_[i], rate);
        }
        // The average keeps the cluster at about the level of a single square. The divisor is
        // written out, so it has to change together with the three arrays if the number of
        // oscillators does.
        return sum / 6.0;
    }

private:
    // Staggered start phases, in cycles, keep the six squares from all switching on the same frame
    // when the hit begins.
    std::array<Oscillator, 6> oscillators_ = {Oscillator(Wave::Square),      Oscillator(Wave::Square, 0.3),
                                              Oscillator(Wave::Square, 0.6), Oscillator(Wave::Square, 0.1),
                                              Oscillator(Wave::Square, 0.8), Oscillator(Wave::Square, 0.45)};
    std::array<double, 6> hz_{};
};

} // namespace

void kick(AudioBuffer& out, double time, double velocity, const KickSound& sound, Random& random) {
    const double rate = out.rate();
    // Six decay constants: the default 0.28 s runs for 1.68 s.
    const double length = sound.decay * 6.0;
    const std::ptrdiff_t first = startFrame(out, time);
    const std::size_t frames = framesFor(length, rate);
    StateVariableFilter clickFilter;
    clickFilter.set(3000.0, 0.7, rate);
    double phase = 0.0;
    for (std::size_t i = 0; i < frames; ++i) {
        const double t = static_cast<double>(i) / rate;
        // The pitch falls exponentially from startHz to endHz. With the defaults it is 160 Hz at t
        // = 0 and 48 + 112 * 0.368 = 89.2 Hz after 0.035 s.
        const double hz = sound.endHz + (sound.startHz - sound.endHz) * std::exp(-t / sound.pitchTau);
        // Phase is accumulated because the frequency changes each frame; computing it as hz * t
        // would bend the pitch wrongly while hz falls.
        phase += hz / rate;
        // A 1 ms rise keeps the first frame from jumping.
        const double rise = std::fmin(t / 0.001, 1.0);
        const double body = sine(phase) * decay(t, sound.decay, length) * rise;
        const double click = clickFilter.bandPass(random.bipolar()) * decay(t, 0.004, 0.03) * sound.click;
        // Velocity comes after the saturation, so a softer hit has the same timbre at a lower
        // level. The drum always sits in the centre.
        const double value = saturate(body * 0.9 + click, sound.drive) * velocity;
        out.addPanned(first + static_cast<std::ptrdiff_t>(i), value, 0.0);
    }
}

void snare(AudioBuffer& out, double time, double velocity, double pan, const SnareSound& sound,
           Random& random) {
    const double rate = out.rate();
    // The noise decay alone sets the duration, so a toneDecay longer than noiseDecay is still cut
    // off here. The default gives 0.96 s.
    const double length = sound.noiseDecay * 6.0;
    const std::ptrdiff_t first = startFrame(out, time);
    const std::size_t frames = framesFor(length, rate);
    StateVariableFilter wires, body;
    wires.set(sound.noiseHz, 0.8, rate);
    body.set(sound.noiseHz * 0.4, 0.5, rate);
    double phase1 = 0.0, phase2 = 0.0;
    for (std::size_t i = 0; i < frames; ++i) {
        const double t = static_cast<double>(i) / rate;
        // Both partials start half as high again and settle with a 10 ms time constant: the
        // default 190 Hz tone begins at 285 Hz.
        const double bend = 1.0 + 0.5 * std::exp(-t / 0.01);
        phase1 += sound.toneHz * bend / rate;
        phase2 += sound.toneHz * 1.72 * bend / rate;
        const double rise = std::fmin(t / 0.0008, 1.0);
        const double tone = (sine(phase1) + 0.5 * sine(phase2)) * decay(t, sound.toneDecay, length) * rise;
        // One draw feeds both filters, so wires and body are two colours of the same noise.
        // Drawing twice would also shift the generator for later sounds.
        const double n = random.bipolar();
        const double noise =
            (wires.bandPass(n) * 1.4 + body.highPass(n) * 0.5) * decay(t, sound.noiseDecay, length);
        // tone crossfades the two parts, with 1.6 making up the noise level: 0.6 gives 0.6 of tone
        // and 0.4 * 1.6 = 0.64 of noise.
        const double value = saturate(tone * sound.tone + noise * (1.0 - sound.tone) * 1.6, 1.2) * velocity;
        out.addPanned(first + static_cast<std::ptrdiff_t>(i), value, pan);
    }
}

void hat(AudioBuffer& out, double time, double velocity, double pan, const HatSound& sound, Random& random) {
    const double rate = out.rate();
    // The extra 5 ms leaves some length even when decay is tiny; the default comes to 0.275 s.
    const double length = sound.decay * 6.0 + 0.005;
    const std::ptrdiff_t first = startFrame(out, time);
    const std::size_t frames = framesFor(length, rate);
    MetalCluster metal(410.0);
    StateVariableFilter highPass, sheen;
    highPass.set(sound.brightness, 0.7, rate);
    // The sheen sits above the high-pass corner, 11200 Hz for the default 8000, and stops at 16
    // kHz, so a brightness beyond about 11430 moves the high-pass alone.
    sheen.set(std::fmin(sound.brightness * 1.4, 16000.0), 1.2, rate);
    for (std::size_t i = 0; i < frames; ++i) {
        const double t = static_cast<double>(i) / rate;
        const double source = metal.next(rate) * sound.metal + random.bipolar() * (1.0 - sound.metal);
        const double shaped = highPass.highPass(source) * 0.8 + sheen.bandPass(source) * 0.6;
        const double rise = std::fmin(t / 0.0005, 1.0);
        out.addPanned(first + static_cast<std::ptrdiff_t>(i),
                      shaped * decay(t, sound.decay, length) * rise * velocity, pan);
    }
}

void clap(AudioBuffer& out, double time, double velocity, double pan, const ClapSound& sound,
          Random& random) {
    const double rate = out.rate();
    // Three gaps plus six tail constants: 0.033 + 0.84 = 0.873 s with the defaults.
    const double length = 3.0 * sound.spread + sound.tail * 6.0;
    const std::ptrdiff_t first = startFrame(out, time);
    const std::size_t frames = framesFor(length, rate);
    StateVariableFilter band;
    band.set(sound.hz, 1.1, rate);
    for (std::size_t i = 0; i < frames; ++i) {
        const double t = static_cast<double>(i) / rate;
        double envelope = 0.0;
        // Three quick hand hits, then the room's tail from the last.
        for (int hit = 0; hit < 3; ++hit) {
            envelope += decay(t - hit * sound.spread, 0.004, 0.03);
        }
        // The tail begins one gap after the third hit. With the default spread the hits fall at 0,
        // 11 and 22 ms and the tail at 33 ms. The length it is given is what remains from there,
        // so it finishes with the loop.
        envelope += 0.6 * decay(t - 3.0 * sound.spread, sound.tail, length - 3.0 * sound.spread);
        const double value = band.bandPass(random.bipolar()) * envelope * 2.2 * velocity;
        out.addPanned(first + static_cast<std::ptrdiff_t>(i), value, pan);
    }
}

void tom(AudioBuffer& out, double time, double velocity, double pan, const TomSound& sound, Random& random) {
    const double rate = out.rate();
    const double length = sound.decay * 6.0;
    const std::ptrdiff_t first = startFrame(out, time);
    const std::size_t frames = framesFor(length, rate);
    StateVariableFilter skin;
    // The noise corner follows the drum's pitch, 880 Hz for a 110 Hz tom, so a kit of toms keeps
    // one character.
    skin.set(sound.hz * 8.0, 0.7, rate);
    double phase = 0.0;
    for (std::size_t i = 0; i < frames; ++i) {
        const double t = static_cast<double>(i) / rate;
        // Starts at 1.6 times the settled pitch, 176 Hz for the default, and drops with a 30 ms
        // time constant.
        phase += sound.hz * (1.0 + 0.6 * std::exp(-t / 0.03)) / rate;
        const double rise = std::fmin(t / 0.001, 1.0);
        const double value = (sine(phase) * decay(t, sound.decay, length) +
                              skin.lowPass(random.bipolar()) * decay(t, 0.02, 0.12) * 0.5) *
                             rise * velocity;
        // Here velocity is already inside the value being saturated, unlike in the kick and snare,
        // so a harder hit is also driven harder.
        out.addPanned(first + static_cast<std::ptrdiff_t>(i), saturate(value, 1.3), pan);
    }
}

void rim(AudioBuffer& out, double time, double velocity, double pan, Random& random) {
    const double rate = out.rate();
    const double length = 0.08;
    const std::ptrdiff_t first = startFrame(out, time);
    const std::size_t frames = framesFor(length, rate);
    StateVariableFilter band;
    band.set(1700.0, 4.0, rate);
    for (std::size_t i = 0; i < frames; ++i) {
        const double t = static_cast<double>(i) / rate;
        // The tone has a fixed frequency, so its phase can come straight from t without an
        // accumulator.
        const double source = sine(820.0 * t) * 0.6 + random.bipolar() * 0.5;
        out.addPanned(first + static_cast<std::ptrdiff_t>(i),
                      band.bandPass(source) * decay(t, 0.012, length) * 2.5 * velocity, pan);
    }
}

// Duration and filter corner are constants, so a caller varies this sound through velocity and pan
// alone.
void shaker(AudioBuffer& out, double time, double velocity, double pan, Random& random) {
    const double rate = out.rate();
    const double length = 0.09;
    const std::ptrdiff_t first = startFrame(out, time);
    const std::size_t frames = framesFor(length, rate);
    StateVariableFilter highPass;
    highPass.set(6500.0, 0.8, rate);
    for (std::size_t i = 0; i < frames; ++i) {
        const double t = static_cast<double>(i) / rate;
        // Beads swell in before they fall: a soft front, not a click.
        const double swell = std::fmin(t / 0.018, 1.0);
        const double value =
            highPass.highPass(random.bipolar()) * swell * swell * decay(t - 0.018, 0.02, length - 0.018);
        out.addPanned(first + static_cast<std::ptrdiff_t>(i), value * velocity, pan);
    }
}

void ride(AudioBuffer& out, double time, double velocity, double pan, Random& random) {
    const double rate = out.rate();
    const double length = 1.6;
    const std::ptrdiff_t first = startFrame(out, time);
    const std::size_t frames = framesFor(length, rate);
    MetalCluster metal(540.0);
    StateVariableFilter band, highPass;
    band.set(5200.0, 2.0, rate);
    highPass.set(3000.0, 0.7, rate);
    for (std::size_t i = 0; i < frames; ++i) {
        const double t = static_cast<double>(i) / rate;
        // This draw feeds the ping and the next one the wash. They are separate statements, which
        // fixes the order in which the generator is used.
        const double source = metal.next(rate) * 0.7 + random.bipolar() * 0.3;
        const double ping = band.bandPass(source) * decay(t, 0.5, length);
        const double wash = highPass.highPass(random.bipolar()) * decay(t, 0.06, 0.4) * 0.3;
        const double rise = std::fmin(t / 0.0005, 1.0);
        out.addPanned(first + static_cast<std::ptrdiff_t>(i), (ping + wash) * rise * velocity, pan);
    }
}

} // namespace kuvaro::demo
