// SPDX-License-Identifier: GPL-2.0-or-later
// The instrument, free of any plug-in format: the program, the sound engine, the content library, the worker
// and the editor, with the operations every format's adapter maps its host's calls onto (formats/vst2: the
// VST 2 plug-in object OS; an LV2 plug-in the same way). What it needs of the host goes through the
// InstrumentHost its adapter hands in (record/InstrumentHost.h); one instrument per plug-in instance.
//
// Threads: RT calls may come on any thread, the host's audio thread included, and only do realtime-safe work
// there (no allocation, lock, wait, file or process): processMidi, process, processAdding, setParameter,
// parameter, setProgram and programNumber (a MIDI program change calls them while a block renders),
// setSampleRate, setBlockSize, suspend and resume. CT calls come on threads that may block, never while the
// host renders on the same thread: the texts, the state, program-name and file calls, the editor's.
//
// resume on the thread that created the instrument does the first resume's content work at once: locating
// the content (with its error box and dialog) and filling the browse bank. On any other thread it only asks
// for it: the worker reads the content and fills the bank, and what needs the user (the box and the dialog)
// waits for completeDeferredResume on the user-interface thread (the editor's idle calls it, and an adapter
// calls it before the host calls it serves on the creating thread). A state restored meanwhile wins. The
// same worker converts what a restore leaves for later (ContentLibrary::convertAwaiting).
#pragma once

#include "content/ContentLibrary.h"
#include "content/FileDialog.h"
#include "engine/SoundEngine.h"
#include "instrument/HostTempo.h"
#include "instrument/InstrumentEditor.h"
#include "instrument/WorkerThread.h"
#include "platform/ThreadIdentity.h"
#include "record/AudioGuard.h"
#include "record/InstrumentHost.h"
#include "record/MidiMessage.h"
#include "record/Program.h"
#include "record/ProgramExtension.h"

#include <array>
#include <atomic>
#include <cstddef>
#include <cstdint>
#include <memory>

namespace kuvaro {

inline constexpr std::int32_t kOutputCount = 8;

class Instrument {
public:
    // CT: the calling thread becomes the creating thread. host: the adapter's host interface, which
    // outlives the instrument; null for none (then nothing reaches a host). makeEditor: the editor's
    // factory, null for an instrument without an editor.
    explicit Instrument(InstrumentHost* host, InstrumentEditorFactory makeEditor = nullptr);
    // CT. Ends the worker, then the editor, while everything they reach is whole.
    ~Instrument();
    Instrument(const Instrument&) = delete;
    Instrument& operator=(const Instrument&) = delete;

    InstrumentHost* host() const { return host_; }

    // ---- parameters (setParameter and parameter RT, the texts CT)
    // Stores the value (indexes outside 0..kHostParameterCount - 1 are ignored) and tells the editor: 0..719
    // the slots' values in the program, kHostTempoParameter the "Host tempo" switch (on from 0.5), which
    // converts every slot with a sample to the host's tempo once that has held for a quarter of a second.
    void setParameter(std::int32_t index, float value);
    float parameter(std::int32_t index) const;
    // CT: the user's edit from the editor: stores the value, tells the editor, and has the host record it
    // (InstrumentHost::automate).
    void automate(std::int32_t index, float value);
    // The value's text, its unit and the parameter's name ("01:Start", "HostTemp"), each at most
    // kParameterTextLength characters and the NUL (instrument/ParameterText.h); the empty text outside
    // 0..kHostParameterCount - 1.
    void parameterDisplay(std::int32_t index, char* text) const;
    void parameterLabel(std::int32_t index, char* text) const;
    void parameterName(std::int32_t index, char* text) const;

    // ---- audio (RT). The calling thread counts as an audio thread from then on: no trace I/O there.
    // The block's timed MIDI messages, before its process call.
    void processMidi(const MidiMessage* messages, int count);
    // Renders `frames` frames into the kOutputCount outputs: process writes them, processAdding adds to what
    // they hold. Nothing happens for null outputs or frames <= 0; a null single output is skipped.
    void process(float* const* outputs, std::int32_t frames);
    void processAdding(float* const* outputs, std::int32_t frames);

    // ---- life cycle (RT; on the creating thread resume also does its content work, see above)
    // A rate that is not a positive finite number is ignored (false); blocks from the next one on render
    // at the rate given.
    bool setSampleRate(float rate);
    float sampleRate() const;
    // The most frames the host passes to one process call; kept for the host's sake, any size renders.
    void setBlockSize(std::int32_t frames);
    std::int32_t blockSize() const { return blockSize_.load(std::memory_order_relaxed); }
    void suspend();
    void resume();
    // CT, the user-interface thread, or every host call on the creating thread: finishes the content work of
    // resumes made on other threads (waits for the worker's part, then shows the error box and the locate
    // dialog when the content was not found, and fills the browse bank). Returns at once when nothing is
    // left.
    void completeDeferredResume();
    // For an adapter whose host runs work on threads of its own (LV2's worker): resumeOnHostWorker is a
    // resume whose content work does not wake the instrument's worker (RT); it returns whether there is such
    // work, which the adapter then has runResumeWork do, without the user, on the host's thread (CT).
    bool resumeOnHostWorker();
    void runResumeWork();
    bool onCreatingThread() const { return currentThreadId() == creatingThread_; }

    // ---- program and state (setProgram and programNumber RT, the rest CT)
    // Re-applies the program's values (a MIDI program change 0 calls it on the audio thread).
    void setProgram(std::int32_t number);
    std::int32_t programNumber() const { return programNumber_.load(std::memory_order_relaxed); }
    void setProgramName(const char* name);
    // The program's name as hosts see it (':' shown as '-'), cut to fit size bytes with its NUL.
    void programName(char* text, std::size_t size) const;
    // The program as its kProgramSize bytes followed by the ProgramExtension record (the VST 2 chunk and the
    // program file's), a copy taken with every value read whole, valid until the next getChunk. Returns the
    // size.
    std::size_t getChunk(const void** data);
    // Restores the program from `size` bytes, as ContentLibrary::restoreProgram does (the first
    // min(size, kProgramSize) bytes, every slot's sample acquired again); then tells the host of every value
    // that changed (InstrumentHost::stateRestored). From then on resume leaves the browse bank alone.
    void setChunk(const void* data, std::size_t size);
    // Program files in the VST 2 program layout with an opaque chunk. The caller picked the name; saving
    // appends ".fxp" when the name lacks it; loading applies the chunk through setChunk, which tells the
    // host. Both report whether the file was written or applied.
    bool saveProgramFile(const char* fileName);
    bool loadProgramFile(const char* fileName);
    // The dialog the editor picks program files with: the host's selector where it offers one.
    FileDialog& programFileDialog() { return programDialog_; }

    // ---- the editor (CT, the user-interface thread); without one these do nothing and report false
    bool hasEditor() const { return editor_ != nullptr; }
    // The factory was given but made no editor (no memory).
    bool editorFailed() const { return editorFailed_; }
    InstrumentEditor* editor() const { return editor_.get(); }
    bool editorSize(int& width, int& height) const;
    bool openEditor(void* parentWindow);
    void closeEditor();
    void idleEditor();
    bool editorWheel(float distance);
    // The host's scale for the editor's window (1.0 is 100 %). Any thread; nothing without an editor.
    void setEditorScale(double factor);
    // 0 the normal arrow, 1 the wait cursor; sample loading shows the wait cursor in an open editor. CT, on
    // the thread that loads: a host thread, the editor's, or the worker.
    void setEditorCursor(int kind);

    // ---- components, for the editor, the adapters and tests
    Program& program() { return *currentProgram_; }
    const Program& program() const { return *currentProgram_; }
    ContentLibrary& content() { return contentLibrary_; }
    SoundEngine& engine() { return soundEngine_; }
    AudioGuard& audioGuard() { return guard_; }

    // ---- following the host's tempo (Any thread): the tempo the slots were last converted to while the
    // "Host tempo" switch was on, 0 for none since the last restored state.
    float followedHostTempo() const { return hostTempo_.followed(); }

    // ---- what the editor keeps here between windows (CT)
    std::int32_t programRevision() const { return programRevision_.load(std::memory_order_relaxed); }
    bool editorOpen() const { return soundEngine_.editorOpen(); }
    void setEditorOpen(bool open);
    float savedFollowValue = 1.0f;
    std::int32_t savedSelectedSlot = -1;

private:
    using ParameterValues = std::array<float, kHostParameterCount>;
    // What getChunk hands out: the program and the record after it, in one piece.
    struct ChunkImage {
        Program program;
        ProgramExtension extension;
    };
    static_assert(offsetof(ChunkImage, extension) == kProgramSize);
    static_assert(sizeof(ChunkImage) == kChunkSize);

    static ContentHooks contentHooks(Instrument* self);
    static void onProgramChange(void* owner, int program);
    ParameterValues parameterValues() const;
    static void resumeInBackground(void* owner);
    // On the worker: converts the slots to the host's tempo when the switch is on and a tempo has held.
    void followHostTempo();
    // The extension's switch from a restored chunk's bytes after the program; a fault leaves it off.
    void restoreExtension(const unsigned char* bytes, std::size_t size);
    // The content part of a resume, under the library's lock. Without the user (the worker), a missing
    // content file is left to completeDeferredResume.
    void resumeContent(bool mayAskUser);
    // Takes the library's lock and does the content part once for the resumes asked for so far: always
    // (`evenIfSettled`, a resume on the creating thread), or when a request is open or, with the user, a
    // missing content file waits for them.
    void settleResumes(bool mayAskUser, bool evenIfSettled);

    InstrumentHost* const host_;
    AudioGuard guard_;
    Program programStorage_{};
    Program* currentProgram_ = &programStorage_;
    ContentLibrary contentLibrary_;
    SoundEngine soundEngine_;
    FileDialog programDialog_;
    std::atomic<float> sampleRate_{44100.0f};
    std::atomic<std::int32_t> blockSize_{1024};
    std::atomic<std::int32_t> programRevision_{0};
    std::atomic<std::int32_t> programNumber_{0};
    std::atomic<bool> stateRestored_{false}; // setChunk has run: resume leaves the browse bank alone
    ChunkImage chunkImage_{};                // what getChunk handed out last
    HostTempo hostTempo_;
    const ThreadId creatingThread_ = currentThreadId();
    // Resumes on other threads asked for their content work; resumesSettled_ is the count done (written
    // under the library's lock), and locateNeedsUser_ says the worker found no content file.
    std::atomic<std::uint32_t> resumeRequests_{0};
    std::atomic<std::uint32_t> resumesSettled_{0};
    std::atomic<bool> locateNeedsUser_{false};
    std::unique_ptr<InstrumentEditor> editor_;
    bool editorFailed_ = false;
    WorkerThread worker_{&Instrument::resumeInBackground,
                         this}; // last: it starts once everything else is there
};

} // namespace kuvaro
