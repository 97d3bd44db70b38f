// SPDX-License-Identifier: GPL-2.0-or-later
// KUVARO as a VST 2 plug-in: the plug-in object the host drives through the VST 2 dispatcher. A thin adapter:
// each host call goes to the format-free instrument it owns (instrument/Instrument.h), and what the
// instrument asks of its host (InstrumentHost) is answered through the VST 2 host callback.
//
// Threads: RT calls may come on any thread, the host's audio thread included, and only do realtime-safe work
// there (no allocation, lock, wait, file or process): process, processReplacing, processEvents, setParameter,
// getParameter, setProgram and getProgram (a MIDI program change calls them while a block renders),
// setSampleRate, setBlockSize, suspend and resume, and the instrument's time(). CT calls come on threads
// that may block, never while the host renders on the same thread: the state, program-name and file calls,
// the editor's, and the other InstrumentHost calls. Every host call made through the dispatcher on the
// creating thread first completes what a resume on another thread left to it (see Instrument).
#pragma once

#include "instrument/Instrument.h"
#include "record/PluginIdentity.h"
#include "record/InstrumentHost.h"
#include "vst/AudioEffect.h"

#include <cstdint>

namespace kuvaro {

class OS : public AudioEffectX, public InstrumentHost {
public:
    // makeEditor: the instrument's editor factory; null for a plug-in without an editor.
    explicit OS(audioMasterCallback audioMaster, InstrumentEditorFactory makeEditor = nullptr);
    ~OS() override;

    VstIntPtr dispatcher(std::int32_t opcode, std::int32_t index, VstIntPtr value, void* ptr,
                         float opt) override;

    // Parameters (setParameter and getParameter RT, the texts CT): see instrument/ParameterText.h.
    void setParameter(std::int32_t index, float value) override;
    float getParameter(std::int32_t index) override;
    void getParameterDisplay(std::int32_t index, char* text) override;
    void getParameterLabel(std::int32_t index, char* label) override;
    void getParameterName(std::int32_t index, char* text) override;
    // The full name ("Slot 01 Attack") and the slot as the parameter's group; false outside 0..719.
    bool getParameterProperties(std::int32_t index, VstParameterProperties* properties) override;

    // Audio (RT): the event list's MIDI events go to the instrument a batch at a time, from storage on the
    // stack.
    void process(float** inputs, float** outputs, std::int32_t frames) override;
    void processReplacing(float** inputs, float** outputs, std::int32_t frames) override;
    std::int32_t processEvents(VstEvents* events) override;

    // Program and state (setProgram and getProgram RT, the rest CT).
    void setProgram(std::int32_t program) override;
    std::int32_t getProgram() override;
    void setProgramName(char* name) override;
    void getProgramName(char* name) override;
    bool getProgramNameIndexed(std::int32_t category, std::int32_t index, char* text) override;
    // A copy of the program, valid until the next getChunk.
    std::int32_t getChunk(void** data, bool isPreset) override;
    // Restores the program; then, on the calling thread, reports every value that changed to the host
    // (audioMasterAutomate) and asks it to update its display.
    std::int32_t setChunk(void* data, std::int32_t byteSize, bool isPreset) override;

    // Life cycle (RT; on the creating thread resume also does its content work).
    void setSampleRate(float rate) override;
    void setBlockSize(std::int32_t size) override;
    void suspend() override;
    void resume() override;

    // Names and capabilities (CT).
    bool getOutputProperties(std::int32_t index, VstPinProperties* properties) override;
    bool getEffectName(char* name) override;
    bool getVendorString(char* text) override;
    bool getProductString(char* text) override;
    std::int32_t getVendorVersion() override { return kVendorVersion; }
    // The host's wheel steps (vendor-specific "stCA" "Whee") go to the editor.
    VstIntPtr vendorSpecific(std::int32_t a, VstIntPtr b, void* pointer, float value) override;
    std::int32_t canDo(char* text) override;

    // The host interface, through the VST 2 callback.
    void automate(std::int32_t index, float value) override; // audioMasterAutomate
    void beginEdit(std::int32_t index) override;             // audioMasterBeginEdit
    void endEdit(std::int32_t index) override;               // audioMasterEndEdit
    bool resizeWindow(int width, int height) override;       // sizeWindow
    HostTime time() override;                                // getTimeInfo
    void stateRestored(const float* before, const float* after, std::int32_t count) override;
    int chooseFile(const FileChoice& choice) override; // the host's file selector

    Instrument& instrument() { return instrument_; }
    const Instrument& instrument() const { return instrument_; }

private:
    Instrument instrument_;
};

} // namespace kuvaro
