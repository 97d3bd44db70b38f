// SPDX-License-Identifier: GPL-2.0-or-later
// The instrument engine as the host sees it: the plug-in object's state and the host calls answered here.
// Its state lives in a few components (content library, sound engine, program); OS's own operations stay
// thin.
#pragma once

#include "content/ContentLibrary.h"
#include "core/record/AudioGuard.h"
#include "core/record/PluginIdentity.h"
#include "core/record/Program.h"
#include "engine/SoundEngine.h"
#include "vst/AudioEffect.h"

#include <atomic>
#include <cstddef>
#include <cstdint>

namespace kuvaro {

constexpr std::int32_t kOutputCount = 8;

class OS : public AudioEffectX {
public:
    explicit OS(audioMasterCallback audioMaster);
    ~OS() override;

    // Parameters (CT; getParameter also RT).
    void setParameter(std::int32_t index, float value) override;
    float getParameter(std::int32_t index) override;
    void getParameterDisplay(std::int32_t index, char* text) override;
    void getParameterName(std::int32_t index, char* text) override;

    // Audio (RT).
    void process(float** inputs, float** outputs, std::int32_t frames) override;
    void processReplacing(float** inputs, float** outputs, std::int32_t frames) override;
    std::int32_t processEvents(VstEvents* events) override;

    // Program and state (CT).
    void setProgram(std::int32_t program) override;
    void setProgramName(char* name) override;
    void getProgramName(char* name) override;
    bool getProgramNameIndexed(std::int32_t category, std::int32_t index, char* text) override;
    std::int32_t getChunk(void** data, bool isPreset) override;
    std::int32_t setChunk(void* data, std::int32_t byteSize, bool isPreset) override;

    // Life cycle (CT).
    void setSampleRate(float rate) override;
    void suspend() override;
    void resume() override;

    // Names and capabilities.
    bool getOutputProperties(std::int32_t index, VstPinProperties* properties) override;
    bool getEffectName(char* name) override;
    bool getVendorString(char* text) override;
    bool getProductString(char* text) override;
    VstIntPtr vendorSpecific(std::int32_t a, VstIntPtr b, void* pointer, float value) override;
    std::int32_t canDo(char* text) override;

    // 0 the normal arrow, 1 the wait cursor; sample loading shows the wait cursor in an open editor.
    virtual void setEditorCursor(int kind);

    // Program files in the VST 2 program layout with an opaque chunk (CT). The caller picked the name; saving
    // appends ".fxp" when the name lacks it. Both report whether the file was written or applied.
    bool saveProgramFile(const char* fileName);
    bool loadProgramFile(const char* fileName);
    // The dialog the editor picks program files with (CT): the host's selector where it offers one.
    FileDialog& programFileDialog() { return programDialog; }

    // Components, for the editor and for tests.
    Program& program() { return *currentProgram; }
    const Program& program() const { return *currentProgram; }
    ContentLibrary& content() { return contentLibrary; }
    SoundEngine& engine() { return soundEngine; }
    AudioGuard& audioGuard() { return guard; }

    std::int32_t programRevision() const { return programRevision_.load(std::memory_order_relaxed); }
    bool editorOpen() const { return soundEngine.editorOpen(); }
    void setEditorOpen(bool open); // CT, by the editor
    float savedFollowValue = 1.0f;
    std::int32_t savedSelectedSlot = -1;

protected:
    AudioGuard guard;

private:
    static void onProgramChange(void* owner, int program);
    // The program's name as hosts see it (':' shown as '-'), cut to fit size bytes with its NUL.
    void programNameForHost(char* text, std::size_t size) const;
    static ContentHooks contentHooks(OS* self);

    Program programStorage{};
    Program* currentProgram = &programStorage;
    ContentLibrary contentLibrary;
    SoundEngine soundEngine;
    FileDialog programDialog{this};
    std::atomic<std::int32_t> programRevision_{0};
    bool stateRestored_ = false; // setChunk has run: resume leaves the browse bank alone (CT)
};

} // namespace kuvaro
