// SPDX-License-Identifier: GPL-2.0-or-later
// The control tick for all voices: envelope, target gain and filter coefficients.
#include "engine/ParameterRange.h"
#include "engine/SoundEngine.h"

namespace kuvaro {

namespace {

// A segment lasts 10 to 8010 ticks, cubic in the parameter; the controller can only shorten it.
float segmentStep(float parameter, float controller) {
    const float p = clampedTo(parameter, 0.0f, 1.0f);
    return 1.0f / (p * p * p * controller * 8000.0f + 10.0f);
}

} // namespace

void SoundEngine::tickVoices() {
    for (int i = 0; i < kVoiceCount; ++i) {
        Voice& voice = voices_[i];
        if (voice.state == VoiceState::Idle) {
            continue;
        }
        const int ch = voice.channel;
        const int slot = voice.slot;
        voice.attackStep = segmentStep(program_.param(slot, Attac), controllers_.ccAttack[ch]);
        voice.releaseStep = segmentStep(program_.param(slot, Relea), controllers_.ccRelease[ch]);

        switch (voice.state) {
        case VoiceState::Attack:
            voice.phase += voice.attackStep;
            if (voice.phase >= 1.0f) {
                voice.phase = 0.0f;
                voice.state = VoiceState::Sustain;
                voice.level = voice.volume;
            } else {
                voice.level = voice.phase * voice.volume;
            }
            break;
        case VoiceState::Sustain:
            voice.level = voice.volume;
            break;
        case VoiceState::Release:
            voice.phase += voice.releaseStep;
            if (voice.phase >= 1.0f) {
                voice.state = VoiceState::Idle;
                voice.held = 0;
                voice.sample = nullptr;
                voice.level = 0.0f;
            } else {
                // releaseLevel already holds volume, so the release starts from volume times it.
                voice.level = (1.0f - voice.phase) * voice.volume * voice.releaseLevel;
            }
            break;
        case VoiceState::Idle:
            break;
        }

        // level / (4 - 3 level): 0 to 0, 0.5 to 0.2, 1 to 1.
        const float level = voice.level;
        const float curve = 1.0f + 4.0f * (level - 1.0f) / (3.0f * (1.0f - level) + 1.0f);
        const float expression = controllers_.ccExpression[ch];
        const float volume = controllers_.ccVolume[ch];
        voice.targetGain =
            curve * (expression * expression * expression * expression) * (volume * volume) * voice.velocity;

        if (voice.filterOn) {
            const float cutoff = controllers_.ccCutoff[ch] * program_.param(slot, Cutof);
            const float resonance = controllers_.ccResonance[ch] * program_.param(slot, Reson);
            voice.filter.setCutoff(cutoff * cutoff * cutoff * 22050.0f);
            voice.filter.setResonance(resonance);
            voice.filter.setNoise(0.3f * controllers_.ccResonance[ch] * program_.param(slot, Reson));
        }
    }
}

} // namespace kuvaro
