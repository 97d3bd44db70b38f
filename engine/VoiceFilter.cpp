// SPDX-License-Identifier: GPL-2.0-or-later
#include "engine/VoiceFilter.h"

#include "engine/ParameterRange.h"

namespace kuvaro {

// Turns cutoff, resonance and noise amount into the coefficients that the per-frame filter code
// reads. Each setter clamps and stores its input, then refreshes what depends on it, ending with
// the jitter depth, so the setters can follow one another in any order once setUp has set the
// rate.
std::atomic<std::uint32_t> noiseSeed{22222};

void VoiceFilter::setUp(std::int32_t channelCount, float typeValue, float slopeValue) {
    // The rate must be set before setCutoff, which divides by it.
    rate = 44100.0f;
    setCutoff(cutoff);
    channels = channelCount;
    // The state array has two entries, so channelCount must not exceed 2.
    for (int ch = 0; ch < channels; ++ch) {
        state[ch] = FilterChannel{};
    }
    type = truncatedIndex(typeValue, 3);
    slope = truncatedIndex(slopeValue, 1);
}

void VoiceFilter::setCutoff(float hz) {
    cutoff = clampedTo(hz, 0.0f, 22050.0f);
    const float x = cutoff * 4.535147e-5f;
    const float d = 1.7f - x;
    // The resonance scale falls from about 3.24 at 0 Hz to about 0.23 at 22050 Hz.
    resoScale = 0.66f * (d * d * d);
    feedback = resoScale * resonance;
    freq = x / rate * 39998.7f;
    if (freq > 0.907f) {
        freq = 0.907f;
    }
    k = 3.6f * freq - 1.6f * (freq * freq) - 1.0f;
    p = (k + 1.0f) * 0.5f;
    updateNoiseDepth();
}

void VoiceFilter::setResonance(float amount) {
    resonance = clampedTo(amount, 0.0f, 1.0f);
    feedback = resoScale * resonance;
    updateNoiseDepth();
}

void VoiceFilter::setNoise(float amount) {
    noiseAmount = clampedTo(amount, 0.0f, 1.0f);
    updateNoiseDepth();
}

void VoiceFilter::updateNoiseDepth() {
    noiseDepth = (0.99f * freq + 0.01f - 1.1f * (freq * freq * freq)) * ((resonance + 1.0f) * 0.5f) *
                 noiseAmount * 0.5f;
}

} // namespace kuvaro
