// SPDX-License-Identifier: GPL-2.0-or-later
// Base classes of a VST 2 plug-in: they keep the AEffect record, turn the host's dispatcher opcodes into
// virtual operations, wrap the host callback and own the editor.
//
// Threads (RT / CT / OFF, see the README's legend): a host calls the audio operations (processEvents,
// process, processReplacing) on its audio thread, RT; hosts also call setParameter, getParameter, resume,
// suspend, setSampleRate and setBlockSize there, so a plug-in must keep those RT-safe as well. Everything
// else is CT: the host's other threads and the editor. The host callbacks below are made on the thread that
// calls them; a plug-in makes none from the audio thread.
#pragma once

#include "vst/AEffEditor.h"
#include "vst/VstFileSelect.h"
#include "vst/VstTypes.h"

#include <cstdint>

class AudioEffect {
public:
    AudioEffect(audioMasterCallback audioMaster, std::int32_t numPrograms, std::int32_t numParams);
    virtual ~AudioEffect(); // destroys the editor
    AudioEffect(const AudioEffect&) = delete;
    AudioEffect& operator=(const AudioEffect&) = delete;

    // The thread of the opcode it dispatches to.
    virtual VstIntPtr dispatcher(std::int32_t opcode, std::int32_t index, VstIntPtr value, void* ptr,
                                 float opt);

    // CT.
    virtual void open() {}
    virtual void close() {}
    // RT-safe: a host may call these on its audio thread.
    virtual void suspend() {}
    virtual void resume() {}

    // RT-safe (a host automates from its audio thread; a MIDI program change re-applies values there).
    virtual void setParameter(std::int32_t, float) {}
    virtual float getParameter(std::int32_t) { return 0.0f; }
    // CT (the editor): setParameter, then the host's automation callback.
    virtual void setParameterAutomated(std::int32_t index, float value);

    // RT.
    virtual void process(float**, float**, std::int32_t) {}
    virtual void processReplacing(float**, float**, std::int32_t) {}

    // CT, unless said otherwise.
    virtual void setProgram(std::int32_t program) { curProgram = program; }
    virtual std::int32_t getProgram() { return curProgram; }
    virtual void setProgramName(char*) {}
    virtual void getProgramName(char* name) { *name = 0; }
    virtual void getParameterLabel(std::int32_t, char* label) { *label = 0; }
    virtual void getParameterDisplay(std::int32_t, char* text) { *text = 0; }
    virtual void getParameterName(std::int32_t, char* text) { *text = 0; }
    virtual std::int32_t getChunk(void** data, bool isPreset = false);
    virtual std::int32_t setChunk(void* data, std::int32_t byteSize, bool isPreset = false);
    // RT-safe, as resume.
    virtual void setSampleRate(float rate) { sampleRate = rate; }
    virtual void setBlockSize(std::int32_t size) { blockSize = size; }

    // The record and the flags: CT while the plug-in is being built; the getters any thread.
    AEffect* getAeffect() { return &cEffect; }
    AEffEditor* getEditor() const { return editor; }
    // Takes ownership of the editor and raises the has-editor flag.
    void setEditor(AEffEditor* newEditor);
    float getSampleRate() const { return sampleRate; }
    std::int32_t getBlockSize() const { return blockSize; }
    audioMasterCallback getAudioMaster() const { return audioMaster; }

    void setUniqueID(std::int32_t id) { cEffect.uniqueID = id; }
    void setNumInputs(std::int32_t inputs) { cEffect.numInputs = inputs; }
    void setNumOutputs(std::int32_t outputs) { cEffect.numOutputs = outputs; }
    void canProcessReplacing(bool state = true) { setFlag(effFlagsCanReplacing, state); }
    void programsAreChunks(bool state = true) { setFlag(effFlagsProgramChunks, state); }
    void isSynth(bool state = true) { setFlag(effFlagsIsSynth, state); }
    void hasEditor(bool state = true) { setFlag(effFlagsHasEditor, state); }

    // CT. The host's version, or 0 when there is no host callback.
    VstIntPtr getMasterVersion();

protected:
    // On the caller's thread: calls the host callback; 0 when there is none.
    VstIntPtr callHost(std::int32_t opcode, std::int32_t index = 0, VstIntPtr value = 0, void* ptr = nullptr,
                       float opt = 0.0f);

    audioMasterCallback audioMaster;
    AEffEditor* editor = nullptr;
    float sampleRate = 44100.0f;
    std::int32_t blockSize = 1024;
    std::int32_t numPrograms;
    std::int32_t numParams;
    std::int32_t curProgram = 0;
    AEffect cEffect{};

private:
    void setFlag(std::int32_t flag, bool state);
};

class AudioEffectX : public AudioEffect {
public:
    AudioEffectX(audioMasterCallback audioMaster, std::int32_t numPrograms, std::int32_t numParams)
        : AudioEffect(audioMaster, numPrograms, numParams) {}

    VstIntPtr dispatcher(std::int32_t opcode, std::int32_t index, VstIntPtr value, void* ptr,
                         float opt) override;

    // RT.
    virtual std::int32_t processEvents(VstEvents*) { return 0; }
    // CT.
    virtual bool getProgramNameIndexed(std::int32_t, std::int32_t, char*) { return false; }
    virtual bool getInputProperties(std::int32_t, VstPinProperties*) { return false; }
    virtual bool getOutputProperties(std::int32_t, VstPinProperties*) { return false; }
    virtual VstPlugCategory getPlugCategory();
    virtual bool getEffectName(char*) { return false; }
    virtual bool getVendorString(char*) { return false; }
    virtual bool getProductString(char*) { return false; }
    virtual std::int32_t getVendorVersion() { return 0; }
    virtual bool getParameterProperties(std::int32_t, VstParameterProperties*) { return false; }
    virtual VstIntPtr vendorSpecific(std::int32_t, VstIntPtr, void*, float) { return 0; }
    virtual std::int32_t canDo(char*) { return 0; }
    virtual std::int32_t getVstVersion() { return 2300; }
    virtual std::int32_t getTailSize() { return 0; }

    // Host callbacks; each returns what the host answered (0 without a host). CT: never from the audio thread
    // (wantEvents excepted, which hosts take from resume on any thread).
    bool wantEvents(std::int32_t filter = 1);
    bool updateDisplay();
    bool sizeWindow(std::int32_t width, std::int32_t height);
    VstTimeInfo* getTimeInfo(std::int32_t filter);
    std::int32_t canHostDo(const char* text);
    bool openFileSelector(VstFileSelect* select);
    bool closeFileSelector(VstFileSelect* select);
};
