// SPDX-License-Identifier: GPL-2.0-or-later
// The control tick for all voices: envelope, target gain and filter coefficients.
#include "engine/GainGlide.h"
#include "engine/SoundEngine.h"
#include "engine/TickFormulas.h"

#include <cmath>

namespace kuvaro {

namespace {

// Advances the voices that are not Idle by one control tick: the envelope phase moves on, the
// resulting level becomes a target gain, and filtered voices get new coefficients. segmentStep
// turns a segment length into phase per tick; a parameter of 0.5 with controller 1 lasts 1010
// ticks. Parameters are looked up by the voice's slot and controllers by its channel on each tick,
// so changes reach notes already sounding.
float segmentStep(float parameter, float controller) {
    return 1.0f / segmentTicks(parameter, controller);
}

} // namespace

void SoundEngine::tickVoices() {
    for (int i = 0; i < kVoiceCount; ++i) {
        tickVoice(voices_[i]);
    }
}

void SoundEngine::stepAtEvent(Voice& voice, bool started, float framesToTick) {
    voice.stepCovered = 0.0f;
    tickVoice(voice);
    if (started) {
        startGain(voice);
    }
    const float share = framesToTick / tickFrames();
    voice.stepCovered = share < 1.0f ? 1.0f - share : 0.0f;
}

// The kernels glide from the gain before a frame's step; taking the first step here gives the voice's first
// frame a gain above 0.
void SoundEngine::startGain(Voice& voice) const {
    voice.gain = glideStep(voice.gain, glideRate(rateFactor_), glideTarget(voice.targetGain));
}

void SoundEngine::tickVoice(Voice& voice) {
    if (voice.state == VoiceState::Idle) {
        return;
    }
    const int ch = voice.channel;
    const int slot = voice.slot;
    voice.attackStep = segmentStep(program_.param(slot, Attac), controllers_.ccAttack[ch]);
    voice.releaseStep = segmentStep(program_.param(slot, Relea), controllers_.ccRelease[ch]);
    const float share = 1.0f - voice.stepCovered;
    voice.stepCovered = 0.0f;

    switch (voice.state) {
    case VoiceState::Attack:
        voice.phase += voice.attackStep * share;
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
    case VoiceState::Release: {
        voice.phase += voice.releaseStep * share;
        // The phase follows the time since the note-off, so the release ends where it reaches 1, wherever
        // that falls between the ticks: before the next tick it ends on its own frame, and an end between
        // this tick's exact time and its frame has come already.
        const float left = (1.0f - voice.phase) / voice.releaseStep * tickFrames();
        const bool endsSoon = left < tickFrames();
        const std::int32_t frames = endsSoon ? static_cast<std::int32_t>(std::ceil(stepTime_ + left)) : 0;
        if (voice.phase >= 1.0f || (endsSoon && frames <= 0)) {
            voice.state = VoiceState::Idle;
            voice.held = 0;
            voice.sample = nullptr;
            voice.level = 0.0f;
        } else {
            // releaseLevel already holds volume, so the release starts from volume times it.
            voice.level = (1.0f - voice.phase) * voice.volume * voice.releaseLevel;
            if (endsSoon) {
                voice.framesToEnd = frames;
            }
        }
        break;
    }
    case VoiceState::Idle:
        break;
    }

    const float curve = gainCurve(voice.level);
    const float expression = controllers_.ccExpression[ch];
    const float volume = controllers_.ccVolume[ch];
    voice.targetGain =
        curve * (expression * expression * expression * expression) * (volume * volume) * voice.velocity;

    if (voice.filterOn) {
        const float cutoff = controllers_.ccCutoff[ch] * program_.param(slot, Cutof);
        const float resonance = controllers_.ccResonance[ch] * program_.param(slot, Reson);
        voice.filter.setCutoff(cutoffHz(cutoff));
        voice.filter.setResonance(resonance);
        voice.filter.setNoise(0.3f * controllers_.ccResonance[ch] * program_.param(slot, Reson));
    }
}

} // namespace kuvaro
