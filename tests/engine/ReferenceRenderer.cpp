// SPDX-License-Identifier: GPL-2.0-or-later
#include "engine/ReferenceRenderer.h"

#include <cmath>
#include <cstddef>

namespace kuvaro::test {

namespace {

// Renders a voice in segments: each pass of the outer loop finds how many frames remain before the
// wrap or end point, renders them one by one, then moves the position on. A frame is read from
// 16-bit data directly or by cubic interpolation, scaled by a gain that glides to its target,
// optionally filtered, and added to the output. Filter state, gain and position live in locals
// during the loop and go back to the voice at the end. A separate function derives filter
// coefficients from cutoff, resonance and noise.
struct Channel {
    float stage1, stage2, stage3, stage4;
    float input;
    float prev1, prev2, prev3;
    float prevInput;
    float out[8];
};

float filterFrame(Channel& ch, const VoiceFilter& f, float u, std::uint32_t& seed) {
    // The seed advances once per call, wrapping modulo 2^32, so a filtered stereo frame uses two
    // steps, left before right. Changing that order changes the noise.
    seed = seed * 196314165u + 907633515u;
    const float s4 = ch.stage4;
    // Feedback comes from the previous frame's fourth stage, bent by a cubic term: 1.0 feeds back
    // as 0.98333.
    const float x = u - f.feedback * (s4 - (0.01667f * s4) * (s4 * s4));
    ch.input = x;
    // The scaled seed runs from 0 to about 2, so nf stays within about noiseDepth of 1.
    const float nf = 1.0f + f.noiseDepth * (static_cast<float>(seed) * 4.66e-10f - 1.0f);
    const float kn = f.k * nf;
    const float pn = f.p * nf;
    // Each stage takes the new output of the stage before it and that stage's previous output, so
    // the prev fields may change only after all four are done.
    ch.stage1 = pn * (x + ch.prevInput) - kn * ch.stage1;
    ch.stage2 = pn * (ch.stage1 + ch.prev1) - kn * ch.stage2;
    ch.stage3 = pn * (ch.stage2 + ch.prev2) - kn * ch.stage3;
    ch.stage4 = pn * (ch.stage3 + ch.prev3) - kn * ch.stage4;
    ch.prev1 = ch.stage1;
    ch.prev2 = ch.stage2;
    ch.prev3 = ch.stage3;
    ch.prevInput = x;
    ch.out[0] = ch.stage2;
    ch.out[1] = ch.stage4;
    ch.out[2] = x - ch.stage2;
    ch.out[3] = x - ch.stage4;
    ch.out[4] = 2.0f * ch.stage4 - 2.0f * ch.stage2;
    ch.out[5] = x - ch.stage2 + ch.stage3 - ch.stage1;
    ch.out[6] = x + ch.stage3;
    ch.out[7] = x + ch.stage1;
    // Type 2 with slope 1 picks out[5]. Type must be 0 to 3 and slope 0 or 1 to stay within the
    // eight mixes.
    return ch.out[f.type * 2 + f.slope];
}

// The record keeps each stage once; a fresh frame's "previous" values are the stages of the last one.
Channel load(const FilterChannel& s) {
    return Channel{s.stage[0], s.stage[1], s.stage[2], s.stage[3],  s.prevInput,
                   s.stage[0], s.stage[1], s.stage[2], s.prevInput, {}};
}

void store(FilterChannel& s, const Channel& ch) {
    s = FilterChannel{{ch.stage1, ch.stage2, ch.stage3, ch.stage4}, ch.prevInput};
}

float value(const std::int16_t* data, std::int32_t index) {
    return static_cast<float>(data[index]) / 32768.0f;
}

// Gives x0 at t = 0 and x1 at t = 1. It reads from i - 1 to i + 2, so a channel needs one readable
// frame before its first and two after its last.
float catmullRom(const std::int16_t* data, std::int32_t i, float t) {
    const float xm1 = value(data, i - 1);
    const float x0 = value(data, i);
    const float x1 = value(data, i + 1);
    const float x2 = value(data, i + 2);
    const float c1 = (x1 - xm1) / 2.0f;
    const float c2 = xm1 - 2.5f * x0 + 2.0f * x1 - 0.5f * x2;
    const float c3 = 1.5f * (x0 - x1) + (x2 - xm1) / 2.0f;
    return x0 + t * (c1 + t * (c2 + t * c3));
}

double ceiling(double v) {
    const double whole = std::trunc(v);
    // The fraction is tested after rounding to float: 2.5 gives 3, but 100000.001 rounds to 100000
    // and stays there.
    if (static_cast<float>(v) > whole) {
        return whole + 1.0;
    }
    return whole;
}

} // namespace

void referenceRender(Voice& voice, const ReferenceAxes& axes, float* left, float* right, std::int32_t offset,
                     std::int32_t count, float rateFactor, std::uint32_t& seed) {
    const LoadedSample& sample = *voice.sample;
    const std::int32_t length = sample.header.length;
    const float len = static_cast<float>(length);
    const std::int16_t* ch0 = sample.data;
    // The gap of 3 makes room for the interpolation's extra frames: two after the first channel
    // and one before the second.
    const std::int16_t* ch1 = sample.data + static_cast<std::ptrdiff_t>(length) + 3;
    const float c = voice.step;
    const float k = 0.005f * rateFactor;
    float T = voice.targetGain;
    // The negated test also sends NaN to the floor, and the floor keeps the gain from decaying
    // into subnormal numbers.
    if (!(T > 1e-18f)) {
        T = 1e-18f;
    }
    float G = voice.gain;
    double pos = voice.position;
    Channel f0 = load(voice.filter.state[0]);
    Channel f1 = load(voice.filter.state[1]);
    std::int32_t n = count;
    std::int32_t frame = offset;

    while (n > 0) {
        double A = voice.wrapPoint;
        double B = voice.endPoint;
        double dA;
        double dB;
        // A point already reached is next met one sample length further on. With length 100, wrap
        // point 100, end point 50 and position 60, A stays 100 and B becomes 150, so at step 1 the
        // wrap comes first, after 40 frames.
        if (!axes.reverse) {
            if (pos >= voice.wrapPoint) {
                A = static_cast<double>(voice.wrapPoint) + len;
            }
            if (pos >= voice.endPoint) {
                B = static_cast<double>(voice.endPoint) + len;
            }
            dA = ceiling((A - pos) / c);
            dB = ceiling((B - pos) / c);
        } else {
            if (pos <= voice.wrapPoint) {
                A = static_cast<double>(voice.wrapPoint) - len;
            }
            if (pos <= voice.endPoint) {
                B = static_cast<double>(voice.endPoint) - len;
            }
            dA = ceiling((pos - A) / c);
            dB = ceiling((pos - B) / c);
        }
        // The segment is the shortest of the three counts; a negative or NaN distance fails the
        // tests and is ignored.
        std::int32_t m = n;
        if (dA >= 0 && dA <= m) {
            m = static_cast<std::int32_t>(dA);
        }
        if (dB >= 0 && dB <= m) {
            m = static_cast<std::int32_t>(dB);
        }

        const std::int32_t i0 = static_cast<std::int32_t>(pos);
        for (std::int32_t j = 0; j < m; ++j) {
            float y0 = 0.0f;
            float y1 = 0.0f;
            if (axes.resampled) {
                // Rounding to float can lift 99999.999 to 100000, past the end of a 100000-frame
                // sample; the clamp returns to 99999 and t becomes 0.999.
                std::int32_t i = static_cast<std::int32_t>(static_cast<float>(pos));
                if (i > length - 1) {
                    i = length - 1;
                }
                const float t = static_cast<float>(pos - i);
                y0 = catmullRom(ch0, i, t);
                if (axes.stereo) {
                    y1 = catmullRom(ch1, i, t);
                }
            } else {
                const std::int32_t i = axes.reverse ? i0 - j : i0 + j;
                y0 = value(ch0, i);
                if (axes.stereo) {
                    y1 = value(ch1, i);
                }
            }
            float v0 = y0 * G;
            float v1 = y1 * G;
            if (axes.filtered) {
                v0 = filterFrame(f0, voice.filter, v0, seed);
                if (axes.stereo) {
                    v1 = filterFrame(f1, voice.filter, v1, seed);
                }
            }
            if (axes.stereo) {
                left[frame] += v0;
                right[frame] += v1;
            } else {
                left[frame] += v0;
                right[frame] += v0;
            }
            G = G + k * (T - G);
            // The direct path moves by exactly 1 while segment lengths use voice.step, so the step
            // must be 1 there.
            const double advance = axes.resampled ? static_cast<double>(c) : 1.0;
            if (axes.reverse) {
                pos -= advance;
            } else {
                pos += advance;
            }
            ++frame;
        }
        n -= m;

        // The overshoot is kept: crossing 50 at 50.3 with loopTarget 10 lands on 10.3. A one-shot
        // voice is freed here and n = 0 ends the loop.
        if (axes.reverse ? pos <= B : pos >= B) {
            pos = pos - B + voice.loopTarget;
            if (voice.oneShot) {
                voice.state = VoiceState::Idle;
                voice.held = 0;
                voice.sample = nullptr;
                n = 0;
            }
        }
        if (axes.reverse ? pos <= A : pos >= A) {
            pos = pos - A + voice.wrapTarget;
        }
        // Forward positions live in [0, len) and reverse ones in (0, len]. With length 100,
        // forward -5 becomes 95 and reverse 0 becomes 100.
        const bool inside = axes.reverse ? (pos > 0 && pos <= len) : (pos >= 0 && pos < len);
        if (!inside) {
            pos = std::fmod(pos, static_cast<double>(len));
            if (axes.reverse ? pos <= 0 : pos < 0) {
                pos += len;
            }
        }
    }
    voice.gain = G;
    voice.position = pos;
    if (axes.filtered) {
        store(voice.filter.state[0], f0);
        store(voice.filter.state[1], f1);
    }
}

ReferenceCoefficients referenceCoefficients(float rate, float hz, float resonance, float noise) {
    ReferenceCoefficients r{};
    r.cutoff = hz < 0.0f ? 0.0f : (hz > 22050.0f ? 22050.0f : hz);
    r.resonance = resonance < 0.0f ? 0.0f : (resonance > 1.0f ? 1.0f : resonance);
    r.noiseAmount = noise < 0.0f ? 0.0f : (noise > 1.0f ? 1.0f : noise);
    // Maps the clamped cutoff to 0..1, with 22050 giving about 1.
    const float x = r.cutoff * 4.535147e-5f;
    r.resoScale = 0.66f * ((1.7f - x) * (1.7f - x) * (1.7f - x));
    r.feedback = r.resoScale * r.resonance;
    // At a rate of 44100 the highest cutoff gives about 0.907; the cap holds lower rates to the
    // same limit.
    r.freq = x / rate * 39998.7f;
    if (r.freq > 0.907f) {
        r.freq = 0.907f;
    }
    // A zero cutoff gives k = -1 and p = 0, so no input enters the stages; freq 0.907 gives k near
    // 0.949 and p near 0.974.
    r.k = 3.6f * r.freq - 1.6f * (r.freq * r.freq) - 1.0f;
    r.p = (r.k + 1.0f) / 2.0f;
    r.noiseDepth = (0.99f * r.freq + 0.01f - 1.1f * (r.freq * r.freq * r.freq)) *
                   ((r.resonance + 1.0f) / 2.0f) * r.noiseAmount * 0.5f;
    return r;
}

} // namespace kuvaro::test
