// SPDX-License-Identifier: GPL-2.0-or-later
// The instrument engine as the host sees it: the plug-in object's state and the host calls answered here.
// Its state lives in a few components (content library, sound engine, program); OS's own operations stay
// thin.
//
// Threads: RT calls may come on any thread, the host's audio thread included, and only do realtime-safe work
// there (no allocation, lock, wait, file or process): process, processReplacing, processEvents, setParameter,
// getParameter, setProgram and getProgram (a MIDI program change calls them while a block renders),
// setSampleRate, setBlockSize, suspend and resume. CT calls come on threads that may block, never while the
// host renders on the same thread: the state, program-name and file calls, the editor's.
//
// resume on the thread that created the plug-in does the first resume's content work at once: locating the
// content (with its error box and dialog) and filling the browse bank. On any other thread it only asks for
// it: a worker thread reads the content and fills the bank, and what needs the user (the box and the
// dialog) waits for completeDeferredResume on the user-interface thread. A state restored meanwhile wins.
#pragma once

#include "content/ContentLibrary.h"
#include "core/WorkerThread.h"
#include "engine/SoundEngine.h"
#include "platform/ThreadIdentity.h"
#include "record/AudioGuard.h"
#include "record/PluginIdentity.h"
#include "record/Program.h"
#include "vst/AudioEffect.h"

#include <array>
#include <atomic>
#include <cstddef>
#include <cstdint>

namespace kuvaro {

constexpr std::int32_t kOutputCount = 8;

class OS : public AudioEffectX {
public:
    explicit OS(audioMasterCallback audioMaster);
    ~OS() override;

    // Every host call made through the dispatcher on the creating thread first completes what a resume on
    // another thread left to it.
    VstIntPtr dispatcher(std::int32_t opcode, std::int32_t index, VstIntPtr value, void* ptr,
                         float opt) override;

    // Parameters (setParameter and getParameter RT, the texts CT).
    void setParameter(std::int32_t index, float value) override;
    float getParameter(std::int32_t index) override;
    // The value's text and its unit (CT): see core/ParameterText.h.
    void getParameterDisplay(std::int32_t index, char* text) override;
    void getParameterLabel(std::int32_t index, char* label) override;
    void getParameterName(std::int32_t index, char* text) override;

    // Audio (RT). The calling thread counts as an audio thread from then on: no trace I/O there.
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

    // Life cycle (RT; on the creating thread resume also does its content work, see above).
    void setSampleRate(float rate) override;
    void suspend() override;
    void resume() override;

    // CT, the user-interface thread: the editor's idle, and every host call on the creating thread. Finishes
    // the content work of resumes made on other threads: waits for the worker's part, then shows the error
    // box and the locate dialog when the content was not found, and fills the browse bank. Returns at once
    // when nothing is left.
    void completeDeferredResume();

    // Names and capabilities.
    bool getOutputProperties(std::int32_t index, VstPinProperties* properties) override;
    bool getEffectName(char* name) override;
    bool getVendorString(char* text) override;
    bool getProductString(char* text) override;
    VstIntPtr vendorSpecific(std::int32_t a, VstIntPtr b, void* pointer, float value) override;
    std::int32_t canDo(char* text) override;

    // 0 the normal arrow, 1 the wait cursor; sample loading shows the wait cursor in an open editor. CT, on
    // the thread that loads: a host thread, the editor's, or the worker of a resume made on another thread.
    virtual void setEditorCursor(int kind);
    // The host's scale for the editor window (1.0 is 100 %), as the host's vendor-specific call gives it.
    // CT. The default has no editor to tell.
    virtual void setEditorScale(double factor);

    // Program files in the VST 2 program layout with an opaque chunk (CT). The caller picked the name; saving
    // appends ".fxp" when the name lacks it; loading applies the chunk through setChunk, which tells the
    // host. Both report whether the file was written or applied.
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
    // OFF: lets the worker finish what it does and ends it; a class whose destructor tears down what the
    // worker reaches (the editor, through setEditorCursor) calls it first.
    void stopWorker() { worker_.stop(); }

    AudioGuard guard;

private:
    using ParameterValues = std::array<float, kParameterCount>;

    static void onProgramChange(void* owner, int program);
    ParameterValues parameterValues() const;
    void tellHostOfRestoredState(const ParameterValues& before); // CT, never the audio thread
    static void resumeInBackground(void* owner);
    // The content part of a resume, under the library's lock. Without the user (a worker), a missing content
    // file is left to completeDeferredResume.
    void resumeContent(bool mayAskUser);
    // Takes the library's lock and does the content part once for the resumes asked for so far: always
    // (`evenIfSettled`, a resume on the creating thread), or when a request is open or, with the user, a
    // missing content file waits for them.
    void settleResumes(bool mayAskUser, bool evenIfSettled);
    bool onCreatingThread() const { return currentThreadId() == creatingThread_; }
    // The program's name as hosts see it (':' shown as '-'), cut to fit size bytes with its NUL.
    void programNameForHost(char* text, std::size_t size) const;
    static ContentHooks contentHooks(OS* self);

    Program programStorage{};
    Program* currentProgram = &programStorage;
    ContentLibrary contentLibrary;
    SoundEngine soundEngine;
    FileDialog programDialog{this};
    std::atomic<std::int32_t> programRevision_{0};
    std::atomic<std::int32_t> programNumber_{0};
    std::atomic<bool> stateRestored_{false}; // setChunk has run: resume leaves the browse bank alone
    Program chunkImage_{};                   // what getChunk handed out last
    const ThreadId creatingThread_ = currentThreadId();
    // Resumes on other threads asked for their content work; resumesSettled_ is the count done (written
    // under the library's lock), and locateNeedsUser_ says the worker found no content file.
    std::atomic<std::uint32_t> resumeRequests_{0};
    std::atomic<std::uint32_t> resumesSettled_{0};
    std::atomic<bool> locateNeedsUser_{false};
    WorkerThread worker_{&OS::resumeInBackground, this}; // last: it starts once everything else is there
};

} // namespace kuvaro
