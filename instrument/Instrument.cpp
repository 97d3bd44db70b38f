// SPDX-License-Identifier: GPL-2.0-or-later
#include "instrument/Instrument.h"

#include "instrument/ParameterText.h"
#include "record/AudioThreads.h"
#include "record/SlotParameters.h"
#include "record/Trace.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>

namespace kuvaro {

ContentHooks Instrument::contentHooks(Instrument* self) {
    ContentHooks hooks;
    hooks.owner = self;
    hooks.stopHeldSlotVoices = [](void* owner, int slot) {
        static_cast<Instrument*>(owner)->soundEngine_.stopHeldSlotVoices(slot);
    };
    hooks.stopSampleVoices = [](void* owner, const LoadedSample& sample) {
        static_cast<Instrument*>(owner)->soundEngine_.stopSampleVoices(sample);
    };
    hooks.moveSampleVoices = [](void* owner, const LoadedSample& from, const LoadedSample& to,
                                int previousLength) {
        static_cast<Instrument*>(owner)->soundEngine_.moveSampleVoices(from, to, previousLength);
    };
    hooks.setEditorCursor = [](void* owner, int kind) {
        static_cast<Instrument*>(owner)->setEditorCursor(kind);
    };
    hooks.convertLater = [](void* owner) {
        WorkerThread& worker = static_cast<Instrument*>(owner)->worker_;
        worker.wake();
        return worker.running();
    };
    return hooks;
}

Instrument::Instrument(InstrumentHost* host, InstrumentEditorFactory makeEditor)
    : host_(host), contentLibrary_(programStorage_, guard_, contentHooks(this)),
      soundEngine_(programStorage_, contentLibrary_.samples(), guard_), programDialog_(host) {
    // The trace names the operations as those of the plug-in object, whatever the format.
    traceMessage("OS::OS()\n");
    std::memset(&programStorage_, 0, sizeof programStorage_);
    currentProgram_ = &programStorage_;
    for (int slot = 0; slot < kSlotCount; ++slot) {
        contentLibrary_.setSlotSample(slot, -1, -1, -1);
    }
    contentLibrary_.setHost(host);
    contentLibrary_.readContentPath();
    contentLibrary_.setSampleCacheFolder(SampleCache::folderFromEnvironment());

    setSampleRate(44100.0f);
    soundEngine_.reset();
    soundEngine_.setProgramChangeHandler(&Instrument::onProgramChange, this);
    soundEngine_.setSampleSwaps(&contentLibrary_.sampleSwaps());

    contentLibrary_.clearUserBank();

    programNumber_.store(0);
    for (std::int32_t index = 0; index < kParameterCount; ++index) {
        setParameter(index, currentProgram_->value(index));
    }
    if (makeEditor) {
        editor_.reset(makeEditor(*this));
        editorFailed_ = editor_ == nullptr;
    }
}

Instrument::~Instrument() {
    // The worker may be filling the browse bank or converting, and reaches the editor through
    // setEditorCursor: its conversions end and it finishes first. The editor's window needs the engine and
    // the content to close.
    contentLibrary_.stopConversions();
    worker_.stop();
    editor_.reset();
    traceMessage("OS::~OS()\n");
    contentLibrary_.releaseSlotSamples();
    contentLibrary_.writeContentPath();
    traceFlush();
}

// On the audio thread: no host call from here. Program 0's own values come back, so the host has nothing to
// update.
void Instrument::onProgramChange(void* owner, int program) {
    static_cast<Instrument*>(owner)->setProgram(program);
}

// --- parameters ---

void Instrument::setParameter(std::int32_t index, float value) {
    if (index >= 0 && index < kParameterCount) {
        currentProgram_->setValue(index, value);
    } else if (index == kHostTempoParameter) {
        const bool wasOn = hostTempo_.on();
        hostTempo_.setSwitch(value);
        if (hostTempo_.on() && !wasOn) {
            worker_.wake();
        }
    }
    if (editor_) {
        editor_->parameterChanged(index, value);
    }
}

float Instrument::parameter(std::int32_t index) const {
    if (index == kHostTempoParameter) {
        return hostTempo_.switchValue();
    }
    return index >= 0 && index < kParameterCount ? currentProgram_->value(index) : 0.0f;
}

void Instrument::automate(std::int32_t index, float value) {
    setParameter(index, value);
    if (host_) {
        host_->automate(index, value);
    }
}

void Instrument::parameterDisplay(std::int32_t index, char* text) const {
    if (index == kHostTempoParameter) {
        std::snprintf(text, kParameterTextLength + 1, "%s", hostTempo_.on() ? "on" : "off");
        return;
    }
    kuvaro::parameterDisplay(index, parameter(index), text);
}

void Instrument::parameterLabel(std::int32_t index, char* text) const {
    kuvaro::parameterLabel(index, text);
}

void Instrument::parameterName(std::int32_t index, char* text) const {
    if (index == kHostTempoParameter) {
        std::snprintf(text, kParameterTextLength + 1, "%s", kHostTempoShortName);
        return;
    }
    if (index < 0 || index >= kParameterCount) {
        text[0] = 0;
        return;
    }
    std::snprintf(text, kParameterTextLength + 1, "%02d:%s", index / kParamsPerSlot + 1,
                  kSlotParamNames[index % kParamsPerSlot]);
}

// --- audio ---

void Instrument::processMidi(const MidiMessage* messages, int count) {
    markAudioThread();
    // A note for a slot whose conversion a restore left for later has the worker start that one next.
    for (int i = 0; i < count && contentLibrary_.awaitingCount() > 0; ++i) {
        const MidiMessage& m = messages[i];
        if ((m.bytes[0] & 0xF0) == 0x90 && m.bytes[2] > 0) {
            contentLibrary_.noteWanted(m.bytes[1] - kFirstSlotNote);
        }
    }
    soundEngine_.processMidi(messages, count);
}

void Instrument::processAdding(float* const* outputs, std::int32_t frames) {
    markAudioThread();
    if (!outputs || frames <= 0) {
        return;
    }
    // The host is asked for its time once a block; the audio thread only publishes its tempo, for the worker
    // to convert. Offline the block waits for the conversion instead, so that a render is the same each time.
    const HostTime time = host_ != nullptr ? host_->time() : HostTime{};
    if (hostTempo_.publish(time, frames, soundEngine_.sampleRate()) && hostTempo_.on()) {
        if (time.offline()) {
            followHostTempo(true);
        } else {
            worker_.wake();
        }
    }
    soundEngine_.process(outputs, frames, time);
}

void Instrument::process(float* const* outputs, std::int32_t frames) {
    if (!outputs || frames <= 0) {
        return;
    }
    for (int output = 0; output < kOutputCount; ++output) {
        if (outputs[output]) {
            std::fill_n(outputs[output], frames, 0.0f);
        }
    }
    processAdding(outputs, frames);
}

// --- program and state ---

void Instrument::setProgram(std::int32_t number) {
    programNumber_.store(number, std::memory_order_relaxed);
    for (std::int32_t index = 0; index < kParameterCount; ++index) {
        setParameter(index, currentProgram_->value(index));
    }
}

void Instrument::setProgramName(const char* name) {
    // The name is state: it changes in turn with restores and copies of it.
    const auto hold = contentLibrary_.exclusive();
    std::snprintf(currentProgram_->name, sizeof currentProgram_->name, "%s", name);
}

void Instrument::programName(char* text, std::size_t size) const {
    const auto hold = contentLibrary_.exclusive();
    std::size_t i = 0;
    for (; i + 1 < size && currentProgram_->name[i]; ++i) {
        text[i] = currentProgram_->name[i] == ':' ? '-' : currentProgram_->name[i];
    }
    text[i] = 0;
}

std::size_t Instrument::getChunk(const void** data) {
    // The host reads the chunk on its own time, while MIDI controllers and program changes go on writing
    // values and other threads may change slots: it gets a copy taken with every value read whole.
    const auto hold = contentLibrary_.exclusive();
    Program& image = chunkImage_.program;
    std::memcpy(image.name, currentProgram_->name, sizeof image.name);
    for (std::int32_t index = 0; index < kParameterCount; ++index) {
        image.values[index] = currentProgram_->value(index);
    }
    std::memcpy(image.selections, currentProgram_->selections, sizeof image.selections);
    chunkImage_.extension = makeProgramExtension(hostTempo_.on());
    *data = &chunkImage_;
    return sizeof chunkImage_;
}

void Instrument::setChunk(const void* data, std::size_t size) {
    ParameterValues before;
    {
        const auto hold = contentLibrary_.exclusive();
        before = parameterValues();
        contentLibrary_.restoreProgram(data, size);
        stateRestored_.store(true);
        const auto* bytes = static_cast<const unsigned char*>(data);
        restoreExtension(bytes != nullptr && size > kProgramSize ? bytes + kProgramSize : nullptr,
                         size > kProgramSize ? size - kProgramSize : 0);
    }
    if (editorOpen()) {
        programRevision_.fetch_add(1, std::memory_order_relaxed);
    }
    if (host_) {
        const ParameterValues after = parameterValues();
        host_->stateRestored(before.data(), after.data(), kHostParameterCount);
    }
}

Instrument::ParameterValues Instrument::parameterValues() const {
    ParameterValues values;
    for (std::int32_t index = 0; index < kHostParameterCount; ++index) {
        values[static_cast<std::size_t>(index)] = parameter(index);
    }
    return values;
}

void Instrument::restoreExtension(const unsigned char* bytes, std::size_t size) {
    std::uint32_t flags = 0;
    switch (readProgramExtension(bytes, size, flags)) {
    case ExtensionRead::read:
    case ExtensionRead::absent:
        break;
    case ExtensionRead::truncated:
        traceMessage("OS::setChunk ignored a truncated extension of %u bytes\n", static_cast<unsigned>(size));
        break;
    case ExtensionRead::foreign:
        traceMessage("OS::setChunk ignored an extension that is not ours\n");
        break;
    case ExtensionRead::newer:
        traceMessage("OS::setChunk ignored an extension of a newer version\n");
        break;
    }
    // The restored slots keep the tempos they were stored with until the worker converts them again.
    hostTempo_.setFollowed(0.0f);
    setParameter(kHostTempoParameter, (flags & kFollowHostTempoFlag) != 0 ? 1.0f : 0.0f);
}

void Instrument::followHostTempo(bool betweenBlocks) {
    const float tempo = hostTempo_.steadyTempo();
    if (!hostTempo_.on() || !(tempo > 0.0f)) {
        return;
    }
    if (hostTempo_.followed() != tempo && hostTempo_.steadyWasBounded()) {
        traceMessage("OS: the host's tempo is outside %g..%g BPM; the slots follow %g\n",
                     static_cast<double>(kLowestSlotTempo), static_cast<double>(kHighestSlotTempo),
                     static_cast<double>(tempo));
    }
    // Slots that already have the tempo are left alone, so the audio is swapped only where it changes; one
    // whose sample came later (a browse-bank change) is converted at the next wake.
    contentLibrary_.followTempo(tempo, betweenBlocks);
    hostTempo_.setFollowed(tempo);
}

// --- life cycle ---

bool Instrument::setSampleRate(float rate) {
    // The trace is file output: only on a thread that may block.
    const bool traced = onCreatingThread();
    if (traced) {
        traceMessage("OS::setSampleRate(%f)\n", rate);
    }
    // A rate that is not a positive finite number would make every step and tick length meaningless.
    if (!(rate > 0.0f) || !std::isfinite(rate)) {
        if (traced) {
            traceMessage("OS::setSampleRate ignored an unusable rate\n");
        }
        return false;
    }
    sampleRate_.store(rate, std::memory_order_relaxed);
    soundEngine_.setSampleRate(rate);
    return true;
}

float Instrument::sampleRate() const {
    return sampleRate_.load(std::memory_order_relaxed);
}

void Instrument::setBlockSize(std::int32_t frames) {
    blockSize_.store(frames, std::memory_order_relaxed);
}

void Instrument::suspend() {}

void Instrument::resume() {
    const bool creating = onCreatingThread();
    if (creating) {
        traceMessage("OS::resume()\n");
    }
    soundEngine_.requestVoiceReset();
    if (creating) {
        settleResumes(true, true);
    } else if (!contentLibrary_.contentLoaded() && !stateRestored_.load()) {
        resumeRequests_.fetch_add(1);
        worker_.wake();
    }
}

bool Instrument::resumeOnHostWorker() {
    soundEngine_.requestVoiceReset();
    if (contentLibrary_.contentLoaded() || stateRestored_.load()) {
        return false;
    }
    resumeRequests_.fetch_add(1);
    return true;
}

void Instrument::runResumeWork() {
    settleResumes(false, false);
}

void Instrument::resumeContent(bool mayAskUser) {
    locateNeedsUser_.store(false);
    // Once the host has restored a state, the browse bank is the state's: filling it from the content (or
    // emptying it when there is none) would throw away the restored slots.
    if (contentLibrary_.contentLoaded() || stateRestored_.load()) {
        return;
    }
    if (!mayAskUser && !contentLibrary_.tryContentPath() && !contentLibrary_.locateCancelled()) {
        locateNeedsUser_.store(true);
        return;
    }
    contentLibrary_.locateContent(); // at once when read or cancelled
    contentLibrary_.selectFirstCategory();
}

void Instrument::settleResumes(bool mayAskUser, bool evenIfSettled) {
    const auto hold = contentLibrary_.exclusive();
    const std::uint32_t requested = resumeRequests_.load();
    if (evenIfSettled || requested != resumesSettled_.load() || (mayAskUser && locateNeedsUser_.load())) {
        resumeContent(mayAskUser);
        resumesSettled_.store(requested);
    }
}

void Instrument::resumeInBackground(void* owner) {
    auto* self = static_cast<Instrument*>(owner);
    self->settleResumes(false, false);
    self->contentLibrary_.convertAwaiting();
    self->followHostTempo();
}

void Instrument::completeDeferredResume() {
    // Without the lock when there is nothing to do: this runs before every host call on the creating thread.
    if (resumeRequests_.load() == resumesSettled_.load() && !locateNeedsUser_.load()) {
        return;
    }
    settleResumes(true, false);
}

// --- the editor ---

void Instrument::setEditorOpen(bool open) {
    soundEngine_.setEditorOpen(open);
}

void Instrument::setEditorCursor(int kind) {
    if (editor_) {
        editor_->setWaitCursor(kind);
    }
}

bool Instrument::editorSize(int& width, int& height) const {
    if (!editor_) {
        return false;
    }
    editor_->windowSize(width, height);
    return true;
}

bool Instrument::openEditor(void* parentWindow) {
    return editor_ && editor_->openWindow(parentWindow);
}

void Instrument::closeEditor() {
    if (editor_) {
        editor_->closeWindow();
    }
}

void Instrument::idleEditor() {
    if (editor_) {
        editor_->idleWindow();
    }
}

bool Instrument::editorWheel(float distance) {
    return editor_ && editor_->wheel(distance);
}

void Instrument::setEditorScale(double factor) {
    if (editor_) {
        editor_->setScale(factor);
    }
}

} // namespace kuvaro
