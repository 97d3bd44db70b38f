// SPDX-License-Identifier: GPL-2.0-or-later
#include "vst/AudioEffect.h"

namespace {

// Connects the C interface of a plug-in, a struct of function pointers, to C++ objects. The host
// calls a pointer in AEffect, the matching function here finds the AudioEffect through the object
// field, and the call goes on to its method. Opcodes come in through dispatcher: AudioEffectX
// handles its own set and passes the rest to AudioEffect. Calls the other way go through callHost,
// which answers 0 without a host callback. The effect owns its editor, and effClose destroys the
// effect itself.
AudioEffect* effectOf(AEffect* effect) {
    return static_cast<AudioEffect*>(effect->object);
}

VstIntPtr VSTCALLBACK dispatchEffect(AEffect* effect, std::int32_t opcode, std::int32_t index,
                                     VstIntPtr value, void* ptr, float opt) {
    return effectOf(effect)->dispatcher(opcode, index, value, ptr, opt);
}

void VSTCALLBACK processEffect(AEffect* effect, float** inputs, float** outputs, std::int32_t frames) {
    effectOf(effect)->process(inputs, outputs, frames);
}

void VSTCALLBACK processReplacingEffect(AEffect* effect, float** inputs, float** outputs,
                                        std::int32_t frames) {
    effectOf(effect)->processReplacing(inputs, outputs, frames);
}

void VSTCALLBACK setParameterEffect(AEffect* effect, std::int32_t index, float value) {
    effectOf(effect)->setParameter(index, value);
}

float VSTCALLBACK getParameterEffect(AEffect* effect, std::int32_t index) {
    return effectOf(effect)->getParameter(index);
}

} // namespace

// Fills the struct the host sees. The program and parameter counts are kept twice, in the members
// that the dispatchers check against and in cEffect for the host, so a change to one must be made
// to the other.
AudioEffect::AudioEffect(audioMasterCallback audioMaster, std::int32_t numPrograms, std::int32_t numParams)
    : audioMaster(audioMaster), numPrograms(numPrograms), numParams(numParams) {
    cEffect.magic = kEffectMagic;
    cEffect.dispatcher = dispatchEffect;
    cEffect.process = processEffect;
    cEffect.processReplacing = processReplacingEffect;
    cEffect.setParameter = setParameterEffect;
    cEffect.getParameter = getParameterEffect;
    cEffect.numPrograms = numPrograms;
    cEffect.numParams = numParams;
    cEffect.numInputs = 1;
    cEffect.numOutputs = 2;
    cEffect.ioRatio = 1.0f;
    // Stored as an AudioEffect pointer, the type effectOf casts back to. A pointer to a derived
    // class stored here could differ in address and would make that cast wrong.
    cEffect.object = this;
    cEffect.uniqueID = fourCharacters("NoEf");
    cEffect.version = 1;
}

AudioEffect::~AudioEffect() {
    // The editor belongs to the effect from setEditor on. Deleting a null editor does nothing.
    delete editor;
}

void AudioEffect::setEditor(AEffEditor* newEditor) {
    // Passing the current editor again must not delete it, as it stays in use. A different one,
    // null included, replaces and frees the old editor, so a caller must not keep a pointer to it.
    if (newEditor != editor) {
        delete editor;
    }
    editor = newEditor;
    hasEditor(editor != nullptr);
}

// Sets or clears only the bits in flag; the other bits of cEffect.flags stay as they are.
void AudioEffect::setFlag(std::int32_t flag, bool state) {
    if (state) {
        cEffect.flags |= flag;
    } else {
        cEffect.flags &= ~flag;
    }
}

VstIntPtr AudioEffect::callHost(std::int32_t opcode, std::int32_t index, VstIntPtr value, void* ptr,
                                float opt) {
    // Hands over this effect's own struct so that the host can tell which plug-in is calling. A
    // caller cannot tell a missing callback from a host that answers 0.
    return audioMaster ? audioMaster(&cEffect, opcode, index, value, ptr, opt) : 0;
}

VstIntPtr AudioEffect::getMasterVersion() {
    // Passes a null effect, unlike callHost: the question is about the host and not about this
    // instance.
    return audioMaster ? audioMaster(nullptr, audioMasterVersion, 0, 0, nullptr, 0.0f) : 0;
}

void AudioEffect::setParameterAutomated(std::int32_t index, float value) {
    // The plug-in takes the new value before the host is told of it, so the two do not disagree
    // while the host handles the notice.
    setParameter(index, value);
    callHost(audioMasterAutomate, index, 0, nullptr, value);
}

// Default for a plug-in without chunk data: a size of 0 with a null pointer, so the host is not
// left with an old address in data. The caller must pass a valid data, which the dispatcher
// checks.
std::int32_t AudioEffect::getChunk(void** data, bool) {
    *data = nullptr;
    return 0;
}

std::int32_t AudioEffect::setChunk(void*, std::int32_t, bool) {
    return 0;
}

VstIntPtr AudioEffect::dispatcher(std::int32_t opcode, std::int32_t index, VstIntPtr value, void* ptr,
                                  float opt) {
    switch (opcode) {
    case effOpen:
        open();
        return 0;
    case effClose:
        // The host gives up the effect with this call; nothing may touch it afterwards.
        close();
        // Runs after close() so that the object is still whole there. The return value is a
        // constant because no member may be read after the delete.
        delete this;
        return 1;
    case effSetProgram:
        // Valid programs are 0 to numPrograms - 1; with 4 programs a value of 4 is ignored. The
        // test is made on the full VstIntPtr, before the cast could cut a large value down to a
        // valid one.
        if (value >= 0 && value < numPrograms) {
            setProgram(static_cast<std::int32_t>(value));
        }
        return 0;
    case effGetProgram:
        return getProgram();
    case effSetProgramName:
        // Opcodes that pass text or a structure come with an untyped pointer, and a null one is
        // answered with 0 without calling the method.
        if (ptr) {
            setProgramName(static_cast<char*>(ptr));
        }
        return 0;
    case effGetProgramName:
        if (ptr) {
            getProgramName(static_cast<char*>(ptr));
        }
        return 0;
    case effGetParamLabel:
        if (ptr) {
            getParameterLabel(index, static_cast<char*>(ptr));
        }
        return 0;
    case effGetParamDisplay:
        if (ptr) {
            getParameterDisplay(index, static_cast<char*>(ptr));
        }
        return 0;
    case effGetParamName:
        if (ptr) {
            getParameterName(index, static_cast<char*>(ptr));
        }
        return 0;
    case effSetSampleRate:
        setSampleRate(opt);
        return 0;
    case effSetBlockSize:
        setBlockSize(static_cast<std::int32_t>(value));
        return 0;
    case effMainsChanged:
        // Nonzero switches the plug-in on and zero switches it off.
        if (value) {
            resume();
        } else {
            suspend();
        }
        return 0;
    case effEditGetRect:
        // The editor's bool becomes 1 or 0 for the host. Without an editor or a place for the
        // rectangle the answer is 0.
        return editor && ptr ? editor->getRect(static_cast<ERect**>(ptr)) : 0;
    case effEditOpen:
        return editor ? editor->open(ptr) : 0;
    case effEditClose:
        if (editor) {
            editor->close();
        }
        return 0;
    case effEditIdle:
        if (editor) {
            editor->idle();
        }
        return 0;
    case effIdentify:
        return fourCharacters("NvEf");
    case effGetChunk:
        // The index carries a flag, and any nonzero value counts as true.
        return ptr ? getChunk(static_cast<void**>(ptr), index != 0) : 0;
    case effSetChunk:
        // A null pointer is let through only with a size of 0. Null with a size of 16 gives 0 and
        // setChunk is not called, so it never gets a length without data.
        return ptr || value == 0 ? setChunk(ptr, static_cast<std::int32_t>(value), index != 0) : 0;
    default:
        return 0;
    }
}

// Handles the opcodes below and leaves the others to the base class. An opcode listed in both
// would be answered here only.
VstIntPtr AudioEffectX::dispatcher(std::int32_t opcode, std::int32_t index, VstIntPtr value, void* ptr,
                                   float opt) {
    switch (opcode) {
    case effProcessEvents:
        return ptr ? processEvents(static_cast<VstEvents*>(ptr)) : 0;
    case effCanBeAutomated:
        // Gives 1 for each index from 0 to numParams - 1, without asking the plug-in about the
        // single parameter.
        return index >= 0 && index < numParams ? 1 : 0;
    case effGetProgramNameIndexed:
        // The host sends the category in value and the program index in index, so the two change
        // places in this call.
        return ptr ? getProgramNameIndexed(static_cast<std::int32_t>(value), index, static_cast<char*>(ptr))
                   : 0;
    case effGetInputProperties:
        return ptr ? getInputProperties(index, static_cast<VstPinProperties*>(ptr)) : 0;
    case effGetOutputProperties:
        return ptr ? getOutputProperties(index, static_cast<VstPinProperties*>(ptr)) : 0;
    case effGetPlugCategory:
        return getPlugCategory();
    case effSetBlockSizeAndSampleRate:
        // One opcode carries both settings, the block size in value and the sample rate in opt.
        // The block size is set first.
        setBlockSize(static_cast<std::int32_t>(value));
        setSampleRate(opt);
        return 0;
    case effGetEffectName:
        return ptr ? getEffectName(static_cast<char*>(ptr)) : 0;
    case effGetVendorString:
        return ptr ? getVendorString(static_cast<char*>(ptr)) : 0;
    case effGetProductString:
        return ptr ? getProductString(static_cast<char*>(ptr)) : 0;
    case effGetVendorVersion:
        return getVendorVersion();
    case effGetParameterProperties:
        return ptr ? getParameterProperties(index, static_cast<VstParameterProperties*>(ptr)) : 0;
    case effVendorSpecific:
        return vendorSpecific(index, value, ptr, opt);
    case effCanDo:
        return ptr ? canDo(static_cast<char*>(ptr)) : 0;
    case effGetTailSize:
        return getTailSize();
    case effGetVstVersion:
        return getVstVersion();
    case effEditKeyDown:
    case effEditKeyUp:
        if (editor) {
            // The key is spread over three arguments: the character in index, the virtual key in
            // value and the modifier bits in opt, a float. Index 0, value 4 and opt 1.0 make
            // Return with Shift. The record is a local variable, so an editor must copy what it
            // wants to keep.
            VstKeyCode key{index, static_cast<unsigned char>(value), static_cast<unsigned char>(opt)};
            return opcode == effEditKeyDown ? editor->onKeyDown(key) : editor->onKeyUp(key);
        }
        return 0;
    default:
        // effClose takes this way and deletes the object, so nothing may use a member after this
        // call.
        return AudioEffect::dispatcher(opcode, index, value, ptr, opt);
    }
}

VstPlugCategory AudioEffectX::getPlugCategory() {
    // Depends on the flags at the time of the call, so the synth flag must be set before the host
    // asks.
    return (cEffect.flags & effFlagsIsSynth) ? kPlugCategSynth : kPlugCategUnknown;
}

bool AudioEffectX::wantEvents(std::int32_t filter) {
    return callHost(audioMasterWantMidi, 0, filter) != 0;
}

bool AudioEffectX::updateDisplay() {
    return callHost(audioMasterUpdateDisplay) != 0;
}

bool AudioEffectX::sizeWindow(std::int32_t width, std::int32_t height) {
    return callHost(audioMasterSizeWindow, width, height) != 0;
}

VstTimeInfo* AudioEffectX::getTimeInfo(std::int32_t filter) {
    // The host's integer answer is an address. An answer of 0, also given when there is no
    // callback, becomes null, so callers must check before reading.
    return reinterpret_cast<VstTimeInfo*>(callHost(audioMasterGetTime, 0, filter));
}

std::int32_t AudioEffectX::canHostDo(const char* text) {
    // The cast is needed because the callback takes a plain void pointer for every opcode; the
    // text is only a question to the host.
    return static_cast<std::int32_t>(callHost(audioMasterCanDo, 0, 0, const_cast<char*>(text)));
}

bool AudioEffectX::openFileSelector(VstFileSelect* select) {
    // A null select gives false without a call to the host.
    return select && callHost(audioMasterOpenFileSelector, 0, 0, select) != 0;
}

bool AudioEffectX::closeFileSelector(VstFileSelect* select) {
    return select && callHost(audioMasterCloseFileSelector, 0, 0, select) != 0;
}
