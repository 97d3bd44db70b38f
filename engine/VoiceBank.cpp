// SPDX-License-Identifier: GPL-2.0-or-later
#include "engine/VoiceBank.h"

#include "engine/RenderKernels.h"

namespace kuvaro {

Voice& VoiceBank::allocateVoice() {
    int first = 0;
    while (first < kVoiceCount && voices_[first].held) {
        ++first;
    }
    if (first == kVoiceCount) {
        first = 0;
    }
    // Either test is enough to switch, and ties keep the lower index. A Release candidate at phase
    // 0.3 gives way to a later Release at 0.7, and to a later Idle voice whatever its phase.
    Voice* candidate = &voices_[first];
    for (int index = first + 1; index < kVoiceCount; ++index) {
        Voice& voice = voices_[index];
        if (voice.state < candidate->state || voice.phase > candidate->phase) {
            candidate = &voice;
        }
    }
    return *candidate;
}

Voice* VoiceBank::findHeldNote(int note) {
    for (Voice& voice : voices_) {
        // Notes 60 and 316 match, since both have 60 in their low 8 bits.
        if (voice.held && (voice.note & 0xFF) == (note & 0xFF)) {
            return &voice;
        }
    }
    return nullptr;
}

void VoiceBank::zeroAll() {
    for (Voice& voice : voices_) {
        voice = Voice{};
    }
}

// Gain, phase and the kernel stay as they were, so allocateVoice still compares the old phase of a
// stopped voice.
void VoiceBank::stop(Voice& voice) {
    voice.state = VoiceState::Idle;
    voice.held = 0;
    voice.sample = nullptr;
}

void VoiceBank::stopHeldSlotVoices(int slot) {
    for (Voice& voice : voices_) {
        // A voice of this slot that still sounds with held at 0 plays on.
        if (voice.held && voice.slot == slot) {
            stop(voice);
        }
    }
}

void VoiceBank::stopSampleVoices(const LoadedSample& sample) {
    for (Voice& voice : voices_) {
        // Compares the audio pointer, so voices that play the same data through another entry stop
        // too.
        if (voice.state != VoiceState::Idle && voice.sample != nullptr && voice.sample->data == sample.data) {
            stop(voice);
        }
    }
}

void VoiceBank::moveSampleVoices(const LoadedSample& from, const LoadedSample& to,
                                 std::int32_t previousLength) {
    const std::int32_t length = to.header.length;
    for (Voice& voice : voices_) {
        if (voice.state == VoiceState::Idle || voice.sample != &from) {
            continue;
        }
        // A previousLength of 0 would divide by zero below, which is why this comes first.
        if (to.data == nullptr || length < 1 || previousLength < 1) {
            stop(voice);
            continue;
        }
        voice.sample = &to;
        // The ratio of the lengths is that of the tempos: a loop keeps its place in the bar.
        const double ratio = static_cast<double>(length) / static_cast<double>(previousLength);
        // From 48000 to 24000 frames the ratio is 0.5, so a wrapPoint of 36000 becomes 18000.
        const auto scaled = [ratio](float point) { return static_cast<float>(point * ratio); };
        voice.wrapPoint = scaled(voice.wrapPoint);
        voice.wrapTarget = scaled(voice.wrapTarget);
        voice.endPoint = scaled(voice.endPoint);
        voice.loopTarget = scaled(voice.loopTarget);
        voice.position *= ratio;
        const bool reverse = choiceOf(voice.kernel).reverse;
        // planChunk relies on a position inside the sample at every chunk start.
        if (!insideSample(voice.position, length, reverse)) {
            voice.position = foldIntoSample(voice.position, length, reverse);
        }
    }
}

void VoiceBank::stopAllVoices() {
    for (Voice& voice : voices_) {
        stop(voice);
    }
}

} // namespace kuvaro
