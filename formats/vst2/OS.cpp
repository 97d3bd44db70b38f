// SPDX-License-Identifier: GPL-2.0-or-later
#include "formats/vst2/OS.h"

#include "formats/vst2/VstFileSelector.h"
#include "formats/vst2/VstMidi.h"
#include "instrument/ParameterText.h"
#include "record/PluginIdentity.h"
#include "record/SlotParameters.h"

#include <cstdio>
#include <cstring>

namespace kuvaro {

static_assert(kParameterTextLength == kVstMaxParamStrLen, "the parameter texts fit the host's buffers");

OS::OS(audioMasterCallback audioMaster, InstrumentEditorFactory makeEditor)
    : AudioEffectX(audioMaster, 1, kHostParameterCount), instrument_(this, makeEditor) {
    if (audioMaster) {
        setNumInputs(0);
        setNumOutputs(kOutputCount);
        setUniqueID(kUniqueId);
        isSynth();
        programsAreChunks();
        // Today's hosts refuse instruments that only offer the accumulating process.
        canProcessReplacing();
    }
}

OS::~OS() = default;

VstIntPtr OS::dispatcher(std::int32_t opcode, std::int32_t index, VstIntPtr value, void* ptr, float opt) {
    // Not before the host's last call, not on the audio path, and not before a state that decides the slots
    // anyway.
    if (opcode != effClose && opcode != effProcessEvents && opcode != effSetChunk &&
        instrument_.onCreatingThread()) {
        instrument_.completeDeferredResume();
    }
    return AudioEffectX::dispatcher(opcode, index, value, ptr, opt);
}

// --- parameters ---

void OS::setParameter(std::int32_t index, float value) {
    instrument_.setParameter(index, value);
}

float OS::getParameter(std::int32_t index) {
    return instrument_.parameter(index);
}

void OS::getParameterDisplay(std::int32_t index, char* text) {
    instrument_.parameterDisplay(index, text);
}

void OS::getParameterLabel(std::int32_t index, char* label) {
    instrument_.parameterLabel(index, label);
}

void OS::getParameterName(std::int32_t index, char* text) {
    instrument_.parameterName(index, text);
}

bool OS::getParameterProperties(std::int32_t index, VstParameterProperties* properties) {
    if (index == kHostTempoParameter) {
        std::snprintf(properties->label, sizeof properties->label, "%s", kHostTempoName);
        // The short label holds seven characters and its NUL: "HostTem".
        std::snprintf(properties->shortLabel, sizeof properties->shortLabel, "%.*s",
                      static_cast<int>(sizeof properties->shortLabel - 1), kHostTempoShortName);
        properties->flags = kVstParameterIsSwitch;
        return true;
    }
    if (index < 0 || index >= kParameterCount) {
        return false;
    }
    const int slot = index / kParamsPerSlot;
    const int param = index % kParamsPerSlot;
    std::snprintf(properties->label, sizeof properties->label, "Slot %02d %s", slot + 1,
                  kSlotParamFullNames[param]);
    std::snprintf(properties->shortLabel, sizeof properties->shortLabel, "%s", kSlotParamNames[param]);
    std::snprintf(properties->categoryLabel, sizeof properties->categoryLabel, "Slot %02d", slot + 1);
    properties->category = static_cast<std::int16_t>(slot + 1);
    properties->numParametersInCategory = kParamsPerSlot;
    properties->flags = kVstParameterSupportsDisplayCategory;
    return true;
}

// --- audio ---

void OS::process(float**, float** outputs, std::int32_t frames) {
    instrument_.processAdding(outputs, frames);
}

void OS::processReplacing(float**, float** outputs, std::int32_t frames) {
    instrument_.process(outputs, frames);
}

std::int32_t OS::processEvents(VstEvents* events) {
    if (events == nullptr) {
        instrument_.processMidi(nullptr, 0);
        return 1;
    }
    // A batch at a time on the stack; the instrument queues each batch in turn, as one list.
    MidiMessage batch[kVstMidiBatch];
    std::int32_t next = 0;
    do {
        instrument_.processMidi(batch, takeVstMidiMessages(*events, next, batch, kVstMidiBatch));
    } while (next < events->numEvents);
    return 1;
}

// --- program and state ---

void OS::setProgram(std::int32_t program) {
    instrument_.setProgram(program);
}

std::int32_t OS::getProgram() {
    return instrument_.programNumber();
}

void OS::setProgramName(char* name) {
    instrument_.setProgramName(name);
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
    instrument_.programName(text, kVstMaxProgNameLen);
    return true;
}

std::int32_t OS::getChunk(void** data, bool) {
    const void* chunk = nullptr;
    const std::size_t size = instrument_.getChunk(&chunk);
    *data = const_cast<void*>(chunk);
    return static_cast<std::int32_t>(size);
}

std::int32_t OS::setChunk(void* data, std::int32_t byteSize, bool) {
    instrument_.setChunk(data, byteSize > 0 ? static_cast<std::size_t>(byteSize) : 0);
    return byteSize;
}

// --- life cycle ---

void OS::setSampleRate(float rate) {
    if (instrument_.setSampleRate(rate)) {
        AudioEffectX::setSampleRate(rate);
    }
}

void OS::setBlockSize(std::int32_t size) {
    AudioEffectX::setBlockSize(size);
    instrument_.setBlockSize(size);
}

void OS::suspend() {
    instrument_.suspend();
}

void OS::resume() {
    instrument_.resume();
    wantEvents(1);
}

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
    // The host's scale for the editor: the factor comes in opt.
    if (a == fourCharacters("PreS") && b == fourCharacters("AeCs")) {
        instrument_.setEditorScale(value);
        return 1;
    }
    return 0;
}

std::int32_t OS::canDo(char* text) {
    // It sends no MIDI: a yes to "sendVstMidiEvent" would make hosts give it a MIDI output.
    static constexpr const char* kCanDo[] = {"receiveVstEvents", "receiveVstMidiEvent"};
    for (const char* known : kCanDo) {
        if (std::strcmp(text, known) == 0) {
            return 1;
        }
    }
    return -1;
}

// --- the host interface ---

void OS::automate(std::int32_t index, float value) {
    callHost(audioMasterAutomate, index, 0, nullptr, value);
}

void OS::beginEdit(std::int32_t index) {
    callHost(audioMasterBeginEdit, index);
}

void OS::endEdit(std::int32_t index) {
    callHost(audioMasterEndEdit, index);
}

bool OS::resizeWindow(int width, int height) {
    return sizeWindow(width, height);
}

HostTime OS::time() {
    HostTime time;
    const VstTimeInfo* info = getTimeInfo(kVstTempoValid);
    if (!info) {
        return time;
    }
    time.samplePosition = info->samplePos;
    time.flags |= HostTime::kSamplePositionValid;
    if (info->flags & kVstTransportPlaying) {
        time.flags |= HostTime::kPlaying;
    }
    if ((info->flags & kVstTempoValid) && info->tempo > 0.0) {
        time.tempo = info->tempo;
        time.flags |= HostTime::kTempoValid;
        // Only a tempo to follow needs to know whether the block may wait for its conversion.
        if (callHost(audioMasterGetCurrentProcessLevel) == kVstProcessLevelOffline) {
            time.flags |= HostTime::kOffline;
        }
    }
    return time;
}

void OS::stateRestored(const float* before, const float* after, std::int32_t count) {
    // Hosts that keep their own copy of the values learn each one that changed, as after an edit; the rest
    // re-read what they show on updateDisplay.
    for (std::int32_t index = 0; index < count; ++index) {
        if (std::memcmp(&after[index], &before[index], sizeof(float)) != 0) {
            callHost(audioMasterAutomate, index, 0, nullptr, after[index]);
        }
    }
    updateDisplay();
}

int OS::chooseFile(const FileChoice& choice) {
    return chooseFileThroughHost(*this, choice);
}

} // namespace kuvaro
