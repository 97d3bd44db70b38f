// SPDX-License-Identifier: GPL-2.0-or-later
// Note-on and note-off: from a note to its slot, the slot's loaded sample and a voice set up for it.
#include "engine/ParameterRange.h"
#include "engine/RenderKernels.h"
#include "engine/SoundEngine.h"

namespace kuvaro {

namespace {

constexpr float kReverseStartOffset = 0.001f;

// Play region and start position of a fresh voice. Start and End are bounded to 0..1, and a start outside
// the sample (Start 1.0 forward, End 0 reverse) is brought in by the kernels' own wrap rule, so the first
// chunk never reads past the audio.
void setUpPositions(Voice& voice, float len, float start, float end, bool reverse) {
    if (reverse) {
        voice.wrapPoint = 0.0f;
        voice.wrapTarget = len;
        voice.endPoint = len * start;
        voice.loopTarget = len * end;
        voice.position = static_cast<double>(len * end) - static_cast<double>(kReverseStartOffset);
    } else {
        voice.wrapPoint = len;
        voice.wrapTarget = 0.0f;
        voice.endPoint = len * end;
        voice.loopTarget = len * start;
        voice.position = static_cast<double>(len * start);
    }
    if (!insideSample(voice.position, len, reverse)) {
        voice.position = foldIntoSample(voice.position, len, reverse);
    }
}

} // namespace

Voice* SoundEngine::noteOn(int channel, int note, float velocity) {
    if (editorOpen_.load(std::memory_order_relaxed)) {
        lastPlayedNote_.store(note, std::memory_order_relaxed);
    }
    const int slot = note - kFirstSlotNote;
    if (slot < 0 || slot >= kSlotCount) {
        return nullptr;
    }
    const SlotSelection& selection = program_.selections[slot];
    if (selection.sample == -1) {
        return nullptr;
    }
    const LoadedSample* sample = samples_.findLoadedSample(selection);
    // An entry without audio, or with no frames, has nothing to play.
    if (sample == nullptr || sample->data == nullptr || sample->header.length < 1) {
        return nullptr;
    }

    Voice& voice = voices_.allocateVoice();
    voice = Voice{};
    voice.channel = channel & (kControllerChannels - 1);
    voice.slot = slot;
    voice.note = static_cast<std::int8_t>(note);
    voice.held = 1;
    voice.state = VoiceState::Attack;
    voice.volume = clampedTo(program_.param(slot, Volum), 0.0f, 1.0f);
    voice.velocity = velocity;
    voice.sample = sample;

    const bool reverse = playsReversed(program_.param(slot, Rever));
    setUpPositions(voice, static_cast<float>(sample->header.length),
                   clampedTo(program_.param(slot, Start), 0.0f, 1.0f),
                   clampedTo(program_.param(slot, End), 0.0f, 1.0f), reverse);

    voice.oneShot = playsOnce(program_.param(slot, PbMde));
    voice.outIndex = firstOutputOfPair(program_.param(slot, Outpu));
    voice.filterOn = filterSwitchedOn(program_.param(slot, FltAc));

    const bool stereo = sample->header.stereo();
    voice.filter.setUp(stereo ? 2 : 1, program_.param(slot, FltTp), program_.param(slot, FltSl));

    // The step is the recorded rate over the host rate, so content recorded at any rate keeps its pitch
    // and length; at equal rates the direct kernels step by exactly one frame.
    const std::int32_t recordedRate = sample->header.sampleRate;
    const float hostRate = sampleRate();
    const bool direct = static_cast<float>(recordedRate) == hostRate;
    if (direct) {
        voice.step = 1.0f;
    } else if (recordedRate == 44100 || recordedRate <= 0) {
        voice.step = rateFactor();
    } else {
        voice.step = static_cast<float>(recordedRate) / hostRate;
    }
    const KernelChoice choice{reverse, stereo, !direct, voice.filterOn != 0};
    voice.render = chooseKernel(choice);
    voice.kernel = kernelNumber(choice);
    return &voice;
}

Voice* SoundEngine::noteOff(int note) {
    const int slot = note - kFirstSlotNote;
    if (slot < 0 || slot >= kSlotCount) {
        return nullptr;
    }
    Voice* voice = voices_.findHeldNote(note);
    if (voice == nullptr) {
        return nullptr;
    }
    voice->releaseLevel = voice->level;
    voice->held = 0;
    voice->state = VoiceState::Release;
    voice->phase = 0.0f;
    return voice;
}

} // namespace kuvaro
