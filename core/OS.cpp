// SPDX-License-Identifier: GPL-2.0-or-later
#include "core/OS.h"

#include "core/ParameterText.h"
#include "core/record/AudioThreads.h"
#include "core/record/SlotParameters.h"
#include "core/record/Trace.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>

namespace kuvaro {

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

    curProgram = 0;
    for (std::int32_t index = 0; index < kParameterCount; ++index) {
        setParameter(index, currentProgram->value(index));
    }
}

OS::~OS() {
    traceMessage("OS::~OS()\n");
    contentLibrary.releaseSlotSamples();
    contentLibrary.writeContentPath();
    traceFlush();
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
    soundEngine.process(outputs, frames);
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
    return soundEngine.processEvents(events);
}

// --- program and state ---

void OS::setProgram(std::int32_t program) {
    curProgram = program;
    for (std::int32_t index = 0; index < kParameterCount; ++index) {
        setParameter(index, currentProgram->value(index));
    }
}

void OS::setProgramName(char* name) {
    std::snprintf(currentProgram->name, sizeof currentProgram->name, "%s", name);
}

void OS::getProgramName(char* name) {
    getProgramNameIndexed(0, curProgram, name);
}

bool OS::getProgramNameIndexed(std::int32_t, std::int32_t index, char* text) {
    text[0] = 0;
    if (index != 0) {
        return false;
    }
    // Hosts hand over buffers of kVstMaxProgNameLen bytes.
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
    *data = currentProgram;
    return static_cast<std::int32_t>(kProgramSize);
}

std::int32_t OS::setChunk(void* data, std::int32_t byteSize, bool) {
    const ParameterValues before = parameterValues();
    guard.enter();
    contentLibrary.locateContent();
    contentLibrary.releaseSlotSamples();
    if (data && byteSize > 0) {
        std::memcpy(currentProgram, data,
                    std::min<std::size_t>(static_cast<std::size_t>(byteSize), kProgramSize));
    }
    stateRestored_ = true;
    guard.leave();
    contentLibrary.acquireSlotSamples();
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
    traceMessage("OS::setSampleRate(%f)\n", rate);
    // A rate that is not a positive finite number would make every step and tick length meaningless.
    if (!(rate > 0.0f) || !std::isfinite(rate)) {
        traceMessage("OS::setSampleRate ignored an unusable rate\n");
        return;
    }
    AudioGuardScope scope(guard);
    AudioEffectX::setSampleRate(rate);
    soundEngine.setSampleRate(rate);
}

void OS::suspend() {}

void OS::resume() {
    traceMessage("OS::resume()\n");
    {
        AudioGuardScope scope(guard);
        soundEngine.zeroVoices();
    }
    // Once the host has restored a state, the browse bank is the state's: filling it from the content (or
    // emptying it when there is none) would throw away the restored slots.
    if (!contentLibrary.contentLoaded() && !stateRestored_) {
        contentLibrary.locateContent();
        contentLibrary.selectFirstCategory();
    }
    wantEvents(1);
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
