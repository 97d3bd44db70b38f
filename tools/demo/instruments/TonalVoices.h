// SPDX-License-Identifier: GPL-2.0-or-later
// Pitched instruments: basses, keys and synths. Each adds one note into a buffer; a note always ends in exact
// silence a release time after its gate closes.
#pragma once

#include "tools/demo/dsp/AudioBuffer.h"
#include "tools/demo/dsp/Random.h"
#include "tools/demo/instruments/NoteEvent.h"

namespace kuvaro::demo {

// A sine with a touch of warmth: the low end under everything.
void subBass(AudioBuffer& out, const NoteEvent& note);

// Two saws through a resonant low-pass that opens at each note and closes again.
struct SawBassSound {
    double cutoff = 180.0;  // Hz the filter rests at
    double envelope = 1800; // Hz the filter opens by at the hit
    double filterDecay = 0.12;
    double resonance = 4.0;
    double detune = 0.08; // semitones between the saws
    double square = 0.0;  // blend towards a square for a hollower tone
};
void sawBass(AudioBuffer& out, const NoteEvent& note, const SawBassSound& sound);

// A plucked string (Karplus-Strong): a burst of noise circulating in a tuned, damped delay.
void pluckBass(AudioBuffer& out, const NoteEvent& note, double brightness, Random& random);

// Two-operator FM with a bell-like tine on top: the classic tine piano. Pan sets where the note sits.
void electricPiano(AudioBuffer& out, const NoteEvent& note, double pan, double tremoloHz);

// Drawbar organ: sine partials with a key click and a slow rotating-speaker sway.
void organ(AudioBuffer& out, const NoteEvent& note, double percussion);

// A wide pad of detuned saws through a slowly breathing low-pass.
struct PadSound {
    int voices = 5;
    double detune = 0.14; // semitones from the lowest to the highest saw
    double cutoff = 1400.0;
    double attack = 0.6;
    double release = 0.9;
    double sweep = 0.3; // depth of the filter's slow movement, 0..1
};
void pad(AudioBuffer& out, const NoteEvent& note, const PadSound& sound);

// A short synth pluck for arpeggios: saw and square with a snappy filter.
void synthPluck(AudioBuffer& out, const NoteEvent& note, double pan, double brightness);

// A lead of three detuned saws and a sub octave, with delayed vibrato and a filter that follows velocity.
struct LeadSound {
    double detune = 0.1;
    double cutoff = 2200.0;
    double vibrato = 0.25; // semitones
    double glide = 0.0;    // seconds the pitch takes to arrive from a fifth below
};
void lead(AudioBuffer& out, const NoteEvent& note, const LeadSound& sound);

} // namespace kuvaro::demo
