// SPDX-License-Identifier: GPL-2.0-or-later
#include "tools/demo/instruments/TonalVoices.h"

#include "tools/demo/dsp/Effects.h"
#include "tools/demo/dsp/Envelope.h"
#include "tools/demo/dsp/Filter.h"
#include "tools/demo/dsp/Oscillator.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace kuvaro::demo {
namespace {

// Plays one pitched note per call and adds it to the buffer. spanOf turns the event into a first
// frame and a frame count; the voice then runs its oscillators, filters and saturation over that
// span and scales the result by envelope and velocity. Oscillator and filter state is local to the
// call, so the notes of a chord simply sum. Slow movement in electricPiano, organ and pad runs on
// note.time + t and therefore carries on across notes, while the lead's vibrato starts afresh with
// each one.
struct NoteSpan {
    std::ptrdiff_t first;
    std::size_t frames;
};

// The count comes from the envelope's own end for this gate, so a voice must pass the same Adsr
// that it later evaluates per frame; otherwise the note is cut early or runs on for nothing.
NoteSpan spanOf(const AudioBuffer& out, const NoteEvent& note, const Adsr& envelope) {
    return {static_cast<std::ptrdiff_t>(std::llround(note.time * out.rate())),
            framesFor(envelope.end(note.gate), out.rate())};
}

} // namespace

void subBass(AudioBuffer& out, const NoteEvent& note) {
    const Adsr envelope{0.006, 0.2, 0.85, 0.04};
    const NoteSpan span = spanOf(out, note, envelope);
    const double rate = out.rate();
    const double hz = noteHz(note.pitch);
    Oscillator body(Wave::Sine);
    for (std::size_t i = 0; i < span.frames; ++i) {
        const double t = static_cast<double>(i) / rate;
        // Saturating before the envelope keeps the added harmonics constant while the note fades;
        // after it, the tone would thin out with the level.
        const double value = saturate(body.next(hz, rate) * 1.3, 1.6) * envelope.value(t, note.gate);
        out.addPanned(span.first + static_cast<std::ptrdiff_t>(i), value * note.velocity, 0.0);
    }
}

void sawBass(AudioBuffer& out, const NoteEvent& note, const SawBassSound& sound) {
    const Adsr envelope{0.003, 0.25, 0.7, 0.03};
    const NoteSpan span = spanOf(out, note, envelope);
    const double rate = out.rate();
    const double hz = noteHz(note.pitch);
    // Only the second saw is raised by detune, so the pair beats while the first saw, the square
    // and the sub hold the exact pitch.
    const double hzUp = noteHz(note.pitch + sound.detune);
    Oscillator saw1(Wave::Saw), saw2(Wave::Saw, 0.37), square(Wave::Square, 0.11), sub(Wave::Sine);
    StateVariableFilter filter;
    for (std::size_t i = 0; i < span.frames; ++i) {
        const double t = static_cast<double>(i) / rate;
        // Velocity scales the sweep and not the resting cutoff. With cutoff 400, envelope 2000 and
        // velocity 0.5 the filter opens at 1400 Hz, is near 768 Hz after one filterDecay and
        // settles at 400.
        const double cutoff =
            sound.cutoff + sound.envelope * note.velocity * std::exp(-t / sound.filterDecay);
        filter.set(cutoff, sound.resonance, rate);
        // square crossfades from the averaged saws to the square: 0.25 leaves each saw at 0.375
        // and the square at 0.25.
        const double source = (saw1.next(hz, rate) + saw2.next(hzUp, rate)) * 0.5 * (1.0 - sound.square) +
                              square.next(hz, rate) * sound.square;
        // The sub bypasses the filter, so the bottom stays when the cutoff closes, yet it shares
        // the saturation and glues to the rest.
        const double value = saturate(filter.lowPass(source) * 1.2 + sub.next(hz, rate) * 0.35, 1.4);
        out.addPanned(span.first + static_cast<std::ptrdiff_t>(i),
                      value * envelope.value(t, note.gate) * note.velocity, 0.0);
    }
}

void pluckBass(AudioBuffer& out, const NoteEvent& note, double brightness, Random& random) {
    // No decay and full sustain: the fading comes from losses inside the ring, and the envelope
    // just opens and releases the note.
    const Adsr envelope{0.001, 0.0, 1.0, 0.05};
    const NoteSpan span = spanOf(out, note, envelope);
    const double rate = out.rate();
    const double period = rate / noteHz(note.pitch);
    // Averaging a frame with the one after it reads the ring half a frame early, and a first-order allpass
    // makes up the fraction left over (kept within 0.1..1.1 frames, where it is accurate): the string is in
    // tune.
    const std::size_t length = static_cast<std::size_t>(std::floor(period + 0.4));
    // For 110 Hz at 44100 the period is 400.909 frames, so length is 401, fraction 0.409 and the
    // allpass coefficient 0.591 / 1.409 = 0.419.
    const double fraction = period + 0.5 - static_cast<double>(length);
    const double allpass = (1.0 - fraction) / (1.0 + fraction);
    std::vector<double> line(length, 0.0);
    OnePole excitation;
    excitation.set(300.0 + 2500.0 * brightness, rate);
    // One period of filtered noise is the pluck. It takes one draw per slot, so pitch and sample
    // rate decide how far the shared generator advances.
    for (double& v : line) {
        v = excitation.lowPass(random.bipolar());
    }
    double last = 0.0, allpassState = 0.0;
    std::size_t index = 0;
    OnePole body;
    body.set(1200.0 + 2000.0 * brightness, rate);
    for (std::size_t i = 0; i < span.frames; ++i) {
        const double t = static_cast<double>(i) / rate;
        const std::size_t next = (index + 1) % line.size();
        // Averaging two neighbours damps the highs a little every pass, like a real string.
        const double averaged = 0.5 * (line[index] + line[next]) * 0.996;
        // First-order allpass: it needs the previous input and the previous output, so both are
        // stored only after this line has used them. The 0.996 above is lost once per trip round
        // the ring, which makes high notes die sooner: over a second about 0.64 remains at 110 Hz
        // and 0.17 at 440 Hz.
        const double tuned = allpass * (averaged - allpassState) + last;
        allpassState = tuned;
        last = averaged;
        // The slot is overwritten after it has been read, and comes round again one trip later as
        // the string's next period.
        line[index] = tuned;
        index = next;
        const double value = saturate(body.lowPass(tuned) * 2.2, 1.2) * envelope.value(t, note.gate);
        out.addPanned(span.first + static_cast<std::ptrdiff_t>(i), value * note.velocity, 0.0);
    }
}

void electricPiano(AudioBuffer& out, const NoteEvent& note, double pan, double tremoloHz) {
    const Adsr envelope{0.002, 1.8, 0.25, 0.25};
    const NoteSpan span = spanOf(out, note, envelope);
    const double rate = out.rate();
    const double hz = noteHz(note.pitch);
    // Low notes bark more when hit hard; high notes stay sweet.
    const double index = (0.8 + 2.2 * note.velocity) * std::clamp(1.6 - (note.pitch - 48.0) / 40.0, 0.4, 1.6);
    double carrier = 0.0, modulator = 0.0, tine = 0.0;
    for (std::size_t i = 0; i < span.frames; ++i) {
        const double t = static_cast<double>(i) / rate;
        modulator += hz / rate;
        // Carrier and modulator run at the same frequency, so the sidebands fall on harmonics of
        // the note.
        carrier += hz / rate;
        tine += hz * 14.0 / rate;
        // The depth sinks to a quarter of its start with a 0.35 s time constant, so a held note
        // mellows.
        const double modIndex = index * (0.25 + 0.75 * std::exp(-t / 0.35));
        // The index is in radians but sine takes cycles, hence the division by two pi.
        const double body = sine(carrier + modIndex / kTwoPi * sine(modulator));
        const double bell = sine(tine) * 0.25 * std::exp(-t / 0.025);
        const double level = envelope.value(t, note.gate) * note.velocity;
        // Song time keeps the notes of a chord swaying together, up to 0.35 either side of pan.
        const double sway = 0.35 * sine(tremoloHz * (note.time + t));
        out.addPanned(span.first + static_cast<std::ptrdiff_t>(i), (body + bell) * level, pan + sway);
    }
}

void organ(AudioBuffer& out, const NoteEvent& note, double percussion) {
    const Adsr envelope{0.004, 0.0, 1.0, 0.06};
    const NoteSpan span = spanOf(out, note, envelope);
    const double rate = out.rate();
    const double hz = noteHz(note.pitch);
    // Drawbars 16', 8', 5 1/3', 4', 2 2/3', 2'.
    static constexpr double kRatios[] = {0.5, 1.0, 1.5, 2.0, 3.0, 4.0};
    // Pairs by position with kRatios, and the loop below counts to 6, so all three must change
    // together.
    static constexpr double kLevels[] = {0.6, 1.0, 0.55, 0.4, 0.2, 0.25};
    double phase = 0.0;
    for (std::size_t i = 0; i < span.frames; ++i) {
        const double t = static_cast<double>(i) / rate;
        // One running phase locks the partials together. It is deliberately left unwrapped: taking
        // it back by one cycle would make the 0.5 and 1.5 ratios jump by half a cycle.
        phase += hz / rate;
        double value = 0.0;
        for (int p = 0; p < 6; ++p) {
            value += kLevels[p] * sine(phase * kRatios[p]);
        }
        value += percussion * sine(phase * 3.0) * std::exp(-t / 0.12);
        // The six levels add up to 3.0, so 0.3 holds their sum within 0.9 before percussion and
        // rotor.
        const double level = envelope.value(t, note.gate) * note.velocity * 0.3;
        // The rotor: a slow swing of level and place, continuous across notes because it runs on song time.
        const double rotor = 0.9 * (note.time + t);
        // The right side runs a quarter cycle ahead, so the two channels peak at different moments
        // and the sound seems to turn.
        out.add(span.first + static_cast<std::ptrdiff_t>(i), value * level * (1.0 + 0.2 * sine(rotor)),
                value * level * (1.0 + 0.2 * sine(rotor + 0.25)));
    }
}

void pad(AudioBuffer& out, const NoteEvent& note, const PadSound& sound) {
    const Adsr envelope{sound.attack, 0.5, 0.9, sound.release};
    const NoteSpan span = spanOf(out, note, envelope);
    const double rate = out.rate();
    std::vector<Oscillator> saws;
    std::vector<double> hz, pans;
    for (int v = 0; v < sound.voices; ++v) {
        // Places the voices evenly from 0 to 1. A single voice takes the middle, which avoids
        // dividing by zero and leaves it in tune and centred.
        const double spread = sound.voices > 1 ? static_cast<double>(v) / (sound.voices - 1) : 0.5;
        // The start phase depends on voice and pitch, so neither the saws of a note nor the notes
        // of a chord all begin at the same point.
        saws.emplace_back(Wave::Saw, 0.137 * v + note.pitch * 0.01);
        // detune is the full width in semitones: 0.2 over five voices gives -0.1, -0.05, 0, 0.05
        // and 0.1.
        hz.push_back(noteHz(note.pitch + (spread - 0.5) * sound.detune));
        pans.push_back((spread - 0.5) * 1.6);
    }
    StateVariableFilter filterLeft, filterRight;
    for (std::size_t i = 0; i < span.frames; ++i) {
        const double t = static_cast<double>(i) / rate;
        // The cutoff drifts at 0.15 Hz, slow enough to retune the filters once per 32 frames;
        // frame 0 is included, so they are set before use.
        if (i % 32 == 0) {
            const double breathe = 1.0 + sound.sweep * sine(0.15 * (note.time + t));
            filterLeft.set(sound.cutoff * breathe, 0.9, rate);
            filterRight.set(sound.cutoff * breathe * 1.05, 0.9, rate);
        }
        double left = 0.0, right = 0.0;
        for (std::size_t v = 0; v < saws.size(); ++v) {
            const double s = saws[v].next(hz[v], rate);
            left += s * (1.0 - pans[v]) * 0.5;
            right += s * (1.0 + pans[v]) * 0.5;
        }
        // Detuned saws add roughly in power, so the square root keeps loudness steady as voices
        // change: four are halved.
        const double level = envelope.value(t, note.gate) * note.velocity / std::sqrt(saws.size());
        out.add(span.first + static_cast<std::ptrdiff_t>(i), filterLeft.lowPass(left) * level,
                filterRight.lowPass(right) * level);
    }
}

void synthPluck(AudioBuffer& out, const NoteEvent& note, double pan, double brightness) {
    const Adsr envelope{0.002, 0.18, 0.3, 0.08};
    const NoteSpan span = spanOf(out, note, envelope);
    const double rate = out.rate();
    const double hz = noteHz(note.pitch);
    Oscillator saw(Wave::Saw), square(Wave::Square, 0.25);
    StateVariableFilter filter;
    for (std::size_t i = 0; i < span.frames; ++i) {
        const double t = static_cast<double>(i) / rate;
        // Velocity opens the filter as well as raising the level: brightness 0.5 at velocity 0.8
        // starts at 2300 Hz and falls towards 300 Hz.
        filter.set(300.0 + brightness * 5000.0 * std::exp(-t / 0.07) * note.velocity, 2.5, rate);
        // The factor 1.003 is about 5 cents, a slow beat against the saw.
        const double source = saw.next(hz, rate) * 0.6 + square.next(hz * 1.003, rate) * 0.4;
        out.addPanned(span.first + static_cast<std::ptrdiff_t>(i),
                      filter.lowPass(source) * envelope.value(t, note.gate) * note.velocity, pan);
    }
}

void lead(AudioBuffer& out, const NoteEvent& note, const LeadSound& sound) {
    const Adsr envelope{0.01, 0.3, 0.75, 0.12};
    const NoteSpan span = spanOf(out, note, envelope);
    const double rate = out.rate();
    Oscillator sawA(Wave::Saw), sawB(Wave::Saw, 0.33), sawC(Wave::Saw, 0.71), sub(Wave::Square, 0.5);
    StateVariableFilter filterLeft, filterRight;
    for (std::size_t i = 0; i < span.frames; ++i) {
        const double t = static_cast<double>(i) / rate;
        // Slides up from seven semitones below, whatever note came before; after one glide time
        // 2.6 semitones remain. Zero turns it off and avoids the division.
        const double glide = sound.glide > 0.0 ? -7.0 * std::exp(-t / sound.glide) : 0.0;
        // Vibrato waits a quarter second, as a player's would.
        const double vibrato = sound.vibrato * std::fmin(std::fmax(t - 0.25, 0.0) / 0.3, 1.0) * sine(5.5 * t);
        // All three terms are in semitones, so glide and vibrato sound equally wide at any pitch.
        // The vibrato reaches full depth at 0.55 s.
        const double pitch = note.pitch + glide + vibrato;
        if (i % 16 == 0) {
            // Velocity 0.5 gives exactly the set cutoff as the resting point; the sweep begins at
            // 2.5 times that.
            const double cutoff = sound.cutoff * (0.5 + note.velocity) * (1.0 + 1.5 * std::exp(-t / 0.15));
            filterLeft.set(cutoff, 1.4, rate);
            filterRight.set(cutoff * 1.03, 1.4, rate);
        }
        const double a = sawA.next(noteHz(pitch), rate);
        const double b = sawB.next(noteHz(pitch + sound.detune), rate);
        const double c = sawC.next(noteHz(pitch - sound.detune), rate);
        const double s = sub.next(noteHz(pitch - 12.0), rate) * 0.3;
        const double level = envelope.value(t, note.gate) * note.velocity * 0.45;
        // The centre saw and the sub go to both sides, the raised saw to the left and the lowered
        // one to the right, so detuning becomes stereo width.
        out.add(span.first + static_cast<std::ptrdiff_t>(i), filterLeft.lowPass(a + 0.8 * b + s) * level,
                filterRight.lowPass(a + 0.8 * c + s) * level);
    }
}

} // namespace kuvaro::demo
