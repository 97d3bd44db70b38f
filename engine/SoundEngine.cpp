// SPDX-License-Identifier: GPL-2.0-or-later
#include "engine/SoundEngine.h"

#include <cmath>

namespace kuvaro {

namespace {

// Rates a host may set; beyond them a control tick would last less than one frame, or the step of the
// resampling kernels would outgrow short samples.
constexpr float kLowestRate = 1000.0f;
constexpr float kHighestRate = 1536000.0f;

} // namespace

// The view arrays have no initialisers of their own, so publishing here gives the editor defined
// values before the first block runs.
SoundEngine::SoundEngine(Program& program, const LoadedSampleTable& samples, AudioGuard& guard)
    : program_(program), samples_(samples), guard_(guard) {
    controllers_.resetAll();
    publishVoiceViews();
}

// Handler and owner are plain fields written one after the other, so no block may dispatch a
// program change between the two writes.
void SoundEngine::setProgramChangeHandler(ProgramChangeHandler handler, void* owner) {
    programChangeHandler_ = handler;
    programChangeOwner_ = owner;
}

// The host rate and a pending voice reset request survive this. The views are published last, so
// that they show the zeroed voices.
void SoundEngine::reset() {
    queue_.resetQueue();
    keyboardNotes_.clear();
    voices_.zeroAll();
    controllers_.resetAll();
    tickCountdown_ = 0.0f;
    processedFrames_ = 0;
    publishVoiceViews();
}

void SoundEngine::setSampleRate(float rate) {
    // NaN fails both comparisons below and would be stored as it is, so it is dropped and the
    // earlier rate stays.
    if (std::isnan(rate)) {
        return;
    }
    // A rate of 500 is stored as 1000, where a 1 ms tick is one frame long; infinity is stored as
    // 1536000.
    hostRate_.store(rate < kLowestRate ? kLowestRate : (rate > kHighestRate ? kHighestRate : rate),
                    std::memory_order_relaxed);
}

float SoundEngine::sampleRate() const {
    return hostRate_.load(std::memory_order_relaxed);
}

float SoundEngine::rateFactor() const {
    // The stored rate is never below 1000, so the division is by a positive number: 22050 gives 2,
    // 88200 gives 0.5.
    return 44100.0f / sampleRate();
}

void SoundEngine::zeroVoices() {
    voices_.zeroAll();
    publishVoiceViews();
}

void SoundEngine::requestVoiceReset() {
    voiceResetRequested_.store(true, std::memory_order_release);
}

void SoundEngine::applyVoiceReset() {
    // Reading and clearing are one atomic step, so a request that arrives during the zeroing stays
    // set for the next call. Several requests made before this point end in one reset.
    if (voiceResetRequested_.exchange(false, std::memory_order_acquire)) {
        zeroVoices();
    }
}

void SoundEngine::keyboardNote(int note, float velocity) {
    // Negative and NaN velocities fail the first comparison and become 0; 1.3 becomes 1.
    keyboardNotes_.push(KeyboardNote{note, velocity > 0.0f ? (velocity < 1.0f ? velocity : 1.0f) : 0.0f});
}

void SoundEngine::stopHeldSlotVoices(int slot) {
    voices_.stopHeldSlotVoices(slot);
    publishVoiceViews();
}

void SoundEngine::stopSampleVoices(const LoadedSample& sample) {
    voices_.stopSampleVoices(sample);
    publishVoiceViews();
}

void SoundEngine::moveSampleVoices(const LoadedSample& from, const LoadedSample& to,
                                   std::int32_t previousLength) {
    voices_.moveSampleVoices(from, to, previousLength);
    publishVoiceViews();
}

void SoundEngine::stopAllVoices() {
    voices_.stopAllVoices();
    publishVoiceViews();
}

void SoundEngine::setEditorOpen(bool open) {
    editorOpen_.store(open, std::memory_order_relaxed);
}

void SoundEngine::setEditorSelectedSlot(int slot) {
    editorSelectedSlot_.store(slot, std::memory_order_relaxed);
}

std::int32_t SoundEngine::markerRevision() const {
    return markerRevision_.load(std::memory_order_relaxed);
}

int SoundEngine::lastPlayedNote() const {
    return lastPlayedNote_.load(std::memory_order_relaxed);
}

void SoundEngine::setLastPlayedNote(int note) {
    lastPlayedNote_.store(note, std::memory_order_relaxed);
}

VoiceView SoundEngine::voiceView(int index) const {
    if (index < 0 || index >= kVoiceCount) {
        return VoiceView{false, 0, nullptr, 0.0};
    }
    // Each field is atomic only by itself: a view read during a publish can pair the new note with
    // the old position.
    return VoiceView{viewHeld_[index].load(std::memory_order_relaxed),
                     viewNote_[index].load(std::memory_order_relaxed),
                     viewSample_[index].load(std::memory_order_relaxed),
                     viewPosition_[index].load(std::memory_order_relaxed)};
}

void SoundEngine::publishVoiceViews() {
    for (int i = 0; i < kVoiceCount; ++i) {
        const Voice& voice = voices_[i];
        viewHeld_[i].store(voice.held != 0, std::memory_order_relaxed);
        viewNote_[i].store(voice.note, std::memory_order_relaxed);
        viewSample_[i].store(voice.sample, std::memory_order_relaxed);
        viewPosition_[i].store(voice.position, std::memory_order_relaxed);
    }
}

} // namespace kuvaro
