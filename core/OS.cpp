// SPDX-License-Identifier: GPL-2.0-or-later
#include "core/OS.h"

#include "core/VstHostTime.h"
#include "core/VstMidi.h"
#include "instrument/ParameterText.h"
#include "record/AudioThreads.h"
#include "record/SlotParameters.h"
#include "record/Trace.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>

namespace kuvaro {

static_assert(kParameterTextLength == kVstMaxParamStrLen, "the parameter texts fit the host's buffers");

ContentHooks OS::contentHooks(OS* self) {
    ContentHooks hooks;
    hooks.owner = self;
    hooks.stopHeldSlotVoices = [](void* owner, int slot) {
        static_cast<OS*>(owner)->soundEngine.stopHeldSlotVoices(slot);
    };
    hooks.stopSampleVoices = [](void* owner, const LoadedSample& sample) {
        static_cast<OS*>(owner)->soundEngine.stopSampleVoices(sample);
    };
    hooks.setEditorCursor = [](void* owner, int kind) { static_cast<OS*>(owner)->setEditorCursor(kind); };
    return hooks;
}

OS::OS(audioMasterCallback audioMaster)
    : AudioEffectX(audioMaster, 1, kParameterCount),
      contentLibrary(programStorage, guard, contentHooks(this)),
      soundEngine(programStorage, contentLibrary.samples(), guard) {
    traceMessage("OS::OS()\n");
    std::memset(&programStorage, 0, sizeof programStorage);
    currentProgram = &programStorage;
    for (int slot = 0; slot < kSlotCount; ++slot) {
        contentLibrary.setSlotSample(slot, -1, -1, -1);
    }
    if (audioMaster) {
        setNumInputs(0);
        setNumOutputs(kOutputCount);
        setUniqueID(kUniqueId);
        isSynth();
        programsAreChunks();
        // Today's hosts refuse instruments that only offer the accumulating process.
        canProcessReplacing();
    }
    contentLibrary.setOwner(this);
    contentLibrary.readContentPath();
    contentLibrary.setSampleCacheFolder(SampleCache::folderFromEnvironment());

    setSampleRate(44100.0f);
    soundEngine.reset();
    soundEngine.setProgramChangeHandler(&OS::onProgramChange, this);

    contentLibrary.clearUserBank();

    programNumber_.store(0);
    for (std::int32_t index = 0; index < kParameterCount; ++index) {
        setParameter(index, currentProgram->value(index));
    }
}

OS::~OS() {
    // The worker may be filling the browse bank: it finishes before anything it uses goes.
    worker_.stop();
    traceMessage("OS::~OS()\n");
    contentLibrary.releaseSlotSamples();
    contentLibrary.writeContentPath();
    traceFlush();
}

VstIntPtr OS::dispatcher(std::int32_t opcode, std::int32_t index, VstIntPtr value, void* ptr, float opt) {
    // Not before the host's last call, not on the audio path, and not before a state that decides the slots
    // anyway.
    if (opcode != effClose && opcode != effProcessEvents && opcode != effSetChunk && onCreatingThread()) {
        completeDeferredResume();
    }
    return AudioEffectX::dispatcher(opcode, index, value, ptr, opt);
}

// On the audio thread: no host call from here. Program 0's own values come back, so the host has nothing to
// update.
void OS::onProgramChange(void* owner, int program) {
    static_cast<OS*>(owner)->setProgram(program);
}

// --- parameters ---

void OS::setParameter(std::int32_t index, float value) {
    if (index >= 0 && index < kParameterCount) {
        currentProgram->setValue(index, value);
    }
}

float OS::getParameter(std::int32_t index) {
    return index >= 0 && index < kParameterCount ? currentProgram->value(index) : 0.0f;
}

void OS::getParameterDisplay(std::int32_t index, char* text) {
    parameterDisplay(index, getParameter(index), text);
}

void OS::getParameterLabel(std::int32_t index, char* label) {
    parameterLabel(index, label);
}

void OS::getParameterName(std::int32_t index, char* text) {
    if (index < 0 || index >= kParameterCount) {
        text[0] = 0;
        return;
    }
    std::snprintf(text, kVstMaxParamStrLen + 1, "%02d:%s", index / kParamsPerSlot + 1,
                  kSlotParamNames[index % kParamsPerSlot]);
}

// --- audio ---

void OS::process(float**, float** outputs, std::int32_t frames) {
    markAudioThread();
    if (!outputs || frames <= 0) {
        return;
    }
    soundEngine.process(outputs, frames, hostTimeOf(getTimeInfo(kVstTimeInfoRequest)));
}

void OS::processReplacing(float** inputs, float** outputs, std::int32_t frames) {
    if (!outputs || frames <= 0) {
        return;
    }
    for (int output = 0; output < kOutputCount; ++output) {
        if (outputs[output]) {
            std::fill_n(outputs[output], frames, 0.0f);
        }
    }
    process(inputs, outputs, frames);
}

std::int32_t OS::processEvents(VstEvents* events) {
    markAudioThread();
    if (events == nullptr) {
        return 1;
    }
    // A batch at a time on the stack; the engine queues each batch in turn, as one list.
    MidiMessage batch[kVstMidiBatch];
    std::int32_t next = 0;
    do {
        soundEngine.processMidi(batch, takeVstMidiMessages(*events, next, batch, kVstMidiBatch));
    } while (next < events->numEvents);
    return 1;
}

// --- program and state ---

void OS::setProgram(std::int32_t program) {
    programNumber_.store(program, std::memory_order_relaxed);
    for (std::int32_t index = 0; index < kParameterCount; ++index) {
        setParameter(index, currentProgram->value(index));
    }
}

std::int32_t OS::getProgram() {
    return programNumber_.load(std::memory_order_relaxed);
}

void OS::setProgramName(char* name) {
    // The name is state: it changes in turn with restores and copies of it.
    const auto hold = contentLibrary.exclusive();
    std::snprintf(currentProgram->name, sizeof currentProgram->name, "%s", name);
}

void OS::getProgramName(char* name) {
    getProgramNameIndexed(0, getProgram(), name);
}

bool OS::getProgramNameIndexed(std::int32_t, std::int32_t index, char* text) {
    text[0] = 0;
    if (index != 0) {
        return false;
    }
    // Hosts hand over buffers of kVstMaxProgNameLen bytes.
    const auto hold = contentLibrary.exclusive();
    programNameForHost(text, kVstMaxProgNameLen);
    return true;
}

void OS::programNameForHost(char* text, std::size_t size) const {
    std::size_t i = 0;
    for (; i + 1 < size && currentProgram->name[i]; ++i) {
        text[i] = currentProgram->name[i] == ':' ? '-' : currentProgram->name[i];
    }
    text[i] = 0;
}

std::int32_t OS::getChunk(void** data, bool) {
    // The host reads the chunk on its own time, while MIDI controllers and program changes go on writing
    // values and other threads may change slots: it gets a copy taken with every value read whole.
    const auto hold = contentLibrary.exclusive();
    std::memcpy(chunkImage_.name, currentProgram->name, sizeof chunkImage_.name);
    for (std::int32_t index = 0; index < kParameterCount; ++index) {
        chunkImage_.values[index] = currentProgram->value(index);
    }
    std::memcpy(chunkImage_.selections, currentProgram->selections, sizeof chunkImage_.selections);
    *data = &chunkImage_;
    return static_cast<std::int32_t>(kProgramSize);
}

std::int32_t OS::setChunk(void* data, std::int32_t byteSize, bool) {
    ParameterValues before;
    {
        const auto hold = contentLibrary.exclusive();
        before = parameterValues();
        contentLibrary.restoreProgram(data, byteSize > 0 ? static_cast<std::size_t>(byteSize) : 0);
        stateRestored_.store(true);
    }
    if (editorOpen()) {
        programRevision_.fetch_add(1, std::memory_order_relaxed);
    }
    tellHostOfRestoredState(before);
    return byteSize;
}

OS::ParameterValues OS::parameterValues() const {
    ParameterValues values;
    for (std::int32_t index = 0; index < kParameterCount; ++index) {
        values[static_cast<std::size_t>(index)] = currentProgram->value(index);
    }
    return values;
}

void OS::tellHostOfRestoredState(const ParameterValues& before) {
    // Hosts that keep their own copy of the values learn each one that changed, as after an edit; the rest
    // re-read what they show on updateDisplay.
    for (std::int32_t index = 0; index < kParameterCount; ++index) {
        const float value = currentProgram->value(index);
        if (std::memcmp(&value, &before[static_cast<std::size_t>(index)], sizeof value) != 0) {
            callHost(audioMasterAutomate, index, 0, nullptr, value);
        }
    }
    updateDisplay();
}

// --- life cycle ---

void OS::setSampleRate(float rate) {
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
        return;
    }
    AudioEffectX::setSampleRate(rate);
    soundEngine.setSampleRate(rate);
}

void OS::suspend() {}

void OS::resume() {
    const bool creating = onCreatingThread();
    if (creating) {
        traceMessage("OS::resume()\n");
    }
    soundEngine.requestVoiceReset();
    if (creating) {
        settleResumes(true, true);
    } else if (!contentLibrary.contentLoaded() && !stateRestored_.load()) {
        resumeRequests_.fetch_add(1);
        worker_.wake();
    }
    wantEvents(1);
}

void OS::resumeContent(bool mayAskUser) {
    locateNeedsUser_.store(false);
    // Once the host has restored a state, the browse bank is the state's: filling it from the content (or
    // emptying it when there is none) would throw away the restored slots.
    if (contentLibrary.contentLoaded() || stateRestored_.load()) {
        return;
    }
    if (!mayAskUser && !contentLibrary.tryContentPath() && !contentLibrary.locateCancelled()) {
        locateNeedsUser_.store(true);
        return;
    }
    contentLibrary.locateContent(); // at once when read or cancelled
    contentLibrary.selectFirstCategory();
}

void OS::settleResumes(bool mayAskUser, bool evenIfSettled) {
    const auto hold = contentLibrary.exclusive();
    const std::uint32_t requested = resumeRequests_.load();
    if (evenIfSettled || requested != resumesSettled_.load() || (mayAskUser && locateNeedsUser_.load())) {
        resumeContent(mayAskUser);
        resumesSettled_.store(requested);
    }
}

void OS::resumeInBackground(void* owner) {
    static_cast<OS*>(owner)->settleResumes(false, false);
}

void OS::completeDeferredResume() {
    // Without the lock when there is nothing to do: this runs before every host call on the creating thread.
    if (resumeRequests_.load() == resumesSettled_.load() && !locateNeedsUser_.load()) {
        return;
    }
    settleResumes(true, false);
}

void OS::setEditorOpen(bool open) {
    soundEngine.setEditorOpen(open);
}

void OS::setEditorCursor(int) {}

// --- names and capabilities ---

bool OS::getOutputProperties(std::int32_t index, VstPinProperties* properties) {
    if (index < 0 || index >= kOutputCount) {
        return false;
    }
    std::snprintf(properties->label, sizeof properties->label, "%s-%d", kProductName, index + 1);
    properties->flags = kVstPinIsActive | kVstPinIsStereo;
    return true;
}

bool OS::getEffectName(char* name) {
    std::snprintf(name, kVstMaxEffectNameLen, "%s", kProductName);
    return true;
}

bool OS::getVendorString(char* text) {
    std::snprintf(text, kVstMaxVendorStrLen, "%s", kVendorName);
    return true;
}

bool OS::getProductString(char* text) {
    std::snprintf(text, kVstMaxProductStrLen, "%s", kProductName);
    return true;
}

VstIntPtr OS::vendorSpecific(std::int32_t a, VstIntPtr b, void*, float value) {
    if (editor && a == fourCharacters("stCA") && b == fourCharacters("Whee")) {
        return editor->onWheel(value) ? 1 : 0;
    }
    return 0;
}

std::int32_t OS::canDo(char* text) {
    static constexpr const char* kCanDo[] = {"receiveVstEvents", "receiveVstMidiEvent", "sendVstMidiEvent"};
    for (const char* known : kCanDo) {
        if (std::strcmp(text, known) == 0) {
            return 1;
        }
    }
    return -1;
}

} // namespace kuvaro
