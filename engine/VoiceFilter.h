// SPDX-License-Identifier: GPL-2.0-or-later
// A voice's resonant four-stage filter with coefficient jitter. Set up at note-on, coefficients refreshed
// at every control tick, run per frame by the filtered render kernels. All RT.
#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>

namespace kuvaro {

// The jitter generator shared by every filter of every plug-in instance in the process; starts at 22222
// when the library loads and is never reset. Only audio threads touch it. A kernel call loads it into a
// local, steps the local per frame and stores it back once, so one instance's sequence is exact; instances
// rendering on different threads at the same moment may each continue from the same value, which only
// repeats a stretch of jitter, never tears the value.
extern std::atomic<std::uint32_t> noiseSeed;

inline std::uint32_t nextNoise(std::uint32_t seed) {
    return seed * 196314165u + 907633515u;
}

// One channel's running state, in the order of the stage chain.
struct FilterChannel {
    float stage[4];     // the four stage outputs
    float input;        // the current input after feedback
    float prevStage[3]; // previous outputs of stages 1..3
    float prevInput;    // previous input after feedback
};

static_assert(sizeof(FilterChannel) == 9 * sizeof(float));

struct VoiceFilter {
    float rate;      // reference rate of the coefficient formula, 44100 from note-on
    float freq;      // normalised cutoff, 0..0.907
    float cutoff;    // Hz, 0..22050
    float resoScale; // resonance scale, larger towards low cutoffs
    float resonance; // 0..1
    float noiseAmount;
    std::int32_t type;  // 0 low, 1 high, 2 band, 3 notch
    std::int32_t slope; // 0 12 dB, 1 24 dB
    float feedback;     // resoScale * resonance
    float k;            // stage feedback coefficient
    float p;            // stage input coefficient
    float noiseDepth;   // jitter depth on p and k
    std::int32_t channels;
    FilterChannel state[2];
    // The selected mode output as weights of (input, stage1, stage2, stage3, stage4), fixed at note-on.
    float modeWeights[5];

    // Note-on set-up on a zeroed record: rate 44100, coefficients from the zero cutoff, `channels` cleared
    // states, type and slope from the slot's menu values truncated and clamped.
    void setUp(std::int32_t channelCount, float typeValue, float slopeValue);

    void setCutoff(float hz);
    void setResonance(float amount);
    void setNoise(float amount);

    // Per frame; `seed` is the caller's local copy of noiseSeed.
    float processMono(float value, std::uint32_t& seed) { return run(state[0], value, seed); }
    void processStereo(float& left, float& right, std::uint32_t& seed) {
        left = run(state[0], left, seed);
        right = run(state[1], right, seed);
    }

private:
    void updateNoiseDepth();

    float run(FilterChannel& ch, float u, std::uint32_t& seed) const {
        seed = nextNoise(seed);
        const float s4 = ch.stage[3];
        // Soft-clipped feedback of the last stage; the cube is formed as (0.01667 s4) (s4 s4) so that its two
        // multiplications overlap on the recursion.
        const float x = u - feedback * (s4 - (0.01667f * s4) * (s4 * s4));
        const float nf = 1.0f + noiseDepth * (static_cast<float>(seed) * 4.66e-10f - 1.0f);
        const float kn = k * nf;
        const float pn = p * nf;
        const float s1 = pn * (x + ch.prevInput) - kn * ch.stage[0];
        const float s2 = pn * (s1 + ch.prevStage[0]) - kn * ch.stage[1];
        const float s3 = pn * (s2 + ch.prevStage[1]) - kn * ch.stage[2];
        const float s4n = pn * (s3 + ch.prevStage[2]) - kn * s4;
        ch.input = x;
        ch.stage[0] = s1;
        ch.stage[1] = s2;
        ch.stage[2] = s3;
        ch.stage[3] = s4n;
        ch.prevStage[0] = s1;
        ch.prevStage[1] = s2;
        ch.prevStage[2] = s3;
        ch.prevInput = x;
        // Summed in this order every mode's combination adds only exact zeros to its own terms, so the
        // result equals the mode's formula bit for bit.
        return (((modeWeights[0] * x + modeWeights[2] * s2) + modeWeights[3] * s3) + modeWeights[1] * s1) +
               modeWeights[4] * s4n;
    }
};

static_assert(offsetof(VoiceFilter, type) == 24);
static_assert(offsetof(VoiceFilter, channels) == 48);
static_assert(offsetof(VoiceFilter, state) == 52);

} // namespace kuvaro
