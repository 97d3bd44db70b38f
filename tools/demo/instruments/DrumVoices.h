// SPDX-License-Identifier: GPL-2.0-or-later
// Synthesised drum sounds. Each adds one hit at a time (seconds) with a velocity 0..1 and a pan into a
// buffer; the sound's character comes from its parameter record, so a kit is a handful of these records.
#pragma once

#include "tools/demo/dsp/AudioBuffer.h"
#include "tools/demo/dsp/Random.h"

namespace kuvaro::demo {

struct KickSound {
    double startHz = 160.0; // pitch at the hit
    double endHz = 48.0;    // pitch the body settles to
    double pitchTau = 0.035;
    double decay = 0.28;
    double click = 0.4;
    double drive = 1.5;
};

struct SnareSound {
    double toneHz = 190.0;
    double toneDecay = 0.07;
    double noiseDecay = 0.16;
    double noiseHz = 4500.0; // centre of the wires' band
    double tone = 0.6;       // tone against noise, 0..1
};

struct HatSound {
    double decay = 0.045;
    double brightness = 8000.0; // high-pass corner
    double metal = 0.5;         // square-wave cluster against noise
};

struct ClapSound {
    double spread = 0.011; // gap between the hands
    double tail = 0.14;
    double hz = 1300.0;
};

struct TomSound {
    double hz = 110.0;
    double decay = 0.3;
};

void kick(AudioBuffer& out, double time, double velocity, const KickSound& sound, Random& random);
void snare(AudioBuffer& out, double time, double velocity, double pan, const SnareSound& sound,
           Random& random);
void hat(AudioBuffer& out, double time, double velocity, double pan, const HatSound& sound, Random& random);
void clap(AudioBuffer& out, double time, double velocity, double pan, const ClapSound& sound, Random& random);
void tom(AudioBuffer& out, double time, double velocity, double pan, const TomSound& sound, Random& random);
void rim(AudioBuffer& out, double time, double velocity, double pan, Random& random);
void shaker(AudioBuffer& out, double time, double velocity, double pan, Random& random);
void ride(AudioBuffer& out, double time, double velocity, double pan, Random& random);

} // namespace kuvaro::demo
