// SPDX-License-Identifier: GPL-2.0-or-later
// The sound engine as one component of the plug-in: MIDI intake, the event queue, block processing in 1 ms
// control ticks, the 48 voices and their kernels, envelopes and filters.
// Thread tags: RT audio thread, CT user-interface/host thread, OFF only while no block renders (under the
// guard).
#pragma once

#include "engine/ControllerScales.h"
#include "engine/EventQueue.h"
#include "engine/KeyboardNoteQueue.h"
#include "engine/VoiceBank.h"
#include "engine/VoiceLanes.h"
#include "record/AudioGuard.h"
#include "record/InstrumentHost.h"
#include "record/LoadedSampleTable.h"
#include "record/MidiMessage.h"
#include "record/Program.h"
#include "record/SampleSwaps.h"

#include <atomic>
#include <cstdint>

namespace kuvaro {

// What the editor's display reads of a voice.
struct VoiceView {
    bool held;
    std::int32_t note;
    const LoadedSample* sample;
    double position;
};

class SoundEngine {
public:
    // Called on the audio thread when a program change 0 is dispatched; the owner re-applies the program
    // (setProgram).
    using ProgramChangeHandler = void (*)(void* owner, int program);

    SoundEngine(Program& program, const LoadedSampleTable& samples, AudioGuard& guard);

    void setProgramChangeHandler(ProgramChangeHandler handler, void* owner); // OFF
    // OFF, before the first block: the mailbox whose posted sample exchanges each block applies at its top
    // (null: none).
    void setSampleSwaps(SampleSwaps* swaps) { swaps_ = swaps; }

    // resetEngine without the sample rate: queue reset, voices zeroed, controller values 1.0, tickCountdown
    // 0.
    void reset(); // OFF
    // Any thread, never waits: the host rate (bounded to what a tick can work with) that blocks from the next
    // one on render at. The getters give the rate last set and rateFactor = 44100 / that rate.
    void setSampleRate(float rate);
    float sampleRate() const;
    float rateFactor() const;
    void zeroVoices(); // OFF
    // Any thread, never waits: every voice goes Idle before the next block renders anything (resume, and the
    // all-notes-off controllers, which processMidi applies at once unless guarded work is under way). The
    // audio thread does the zeroing inside its block bracket, so it never meets a guarded voice stop.
    void requestVoiceReset();

    // RT: queues the count messages in their order: notes, controllers, pitch bend and program change 0;
    // other messages are ignored. Then does a voice reset that is due (see above). Null does nothing.
    void processMidi(const MidiMessage* messages, int count);
    // RT: adds `frames` frames into the eight outputs. A note-on starts its voice and a note-off begins its
    // release at the event's own frame; controllers, program changes and the envelopes take effect at the
    // 1 ms control ticks. With a playing transport and a sample position in `time` the ticks lie on the
    // song's grid (engine/TickGrid.h); otherwise on the same grid counted from the first frame processed
    // since the reset.
    void process(float* const* outputs, std::int32_t frames, const HostTime& time = HostTime{});
    void keyboardNote(int note, float velocity); // CT, the editor's keys (one thread)

    void stopHeldSlotVoices(int slot);                 // OFF
    void stopSampleVoices(const LoadedSample& sample); // OFF
    void stopAllVoices();                              // OFF
    // OFF (under the guard) and RT: see VoiceBank::moveSampleVoices.
    void moveSampleVoices(const LoadedSample& from, const LoadedSample& to, std::int32_t previousLength);

    // Editor state the engine consults and leaves for the editor to poll.
    void setEditorOpen(bool open);                                                  // CT
    bool editorOpen() const { return editorOpen_.load(std::memory_order_relaxed); } // CT
    void setEditorSelectedSlot(int slot);                                           // CT
    std::int32_t markerRevision() const;                                            // CT
    int lastPlayedNote() const; // CT, -1 before the first note-on while the editor was open
    // CT: the editor's own choices (a key, a sample row) count as the note last played.
    void setLastPlayedNote(int note);

    // CT: the voice's held flag, note, sample and position as of the end of the last block or voice stop.
    VoiceView voiceView(int index) const;

    // The steps of block processing, for block processing itself and for tests. RT.
    // noteOn gives the voice it started and noteOff the one it released, or null.
    Voice* noteOn(int channel, int note, float velocity);
    Voice* noteOff(int note);
    void tickVoices();
    // The voice a note event started or released, or null.
    Voice* dispatchEvent(const QueuedEvent& event);

    // OFF: how many voices render side by side: 1 (each through its own kernel), 4 or 8 (SIMD lanes, at
    // most what the processor runs). The widest the processor runs after construction; the results are the
    // same bit for bit.
    void setRenderLanes(int lanes) { lanes_.setLanes(lanes); }
    int renderLanes() const { return lanes_.lanes(); }

    // RT and OFF reads of the engine's state.
    const VoiceBank& voices() const { return voices_; }
    const EventQueue& queue() const { return queue_; }
    const ControllerScales& controllers() const { return controllers_; }
    float tickCountdown() const { return tickCountdown_; }

private:
    void applySlotMarkerController(int controller, float value);
    void applyVoiceReset(); // RT, inside the block bracket
    void drainKeyboardNotes();
    // Renders the sounding voices for `frames` frames from offset, ending each release that ends meanwhile
    // at its frame.
    void renderVoices(float* const* outputs, std::int32_t offset, std::int32_t frames);
    void renderSounding(float* const* outputs, std::int32_t offset, std::int32_t frames);
    // Renders from offset up to `end`, applying on the way the queued events whose frames fall before it,
    // each at its own frame; the next tick is at tickFrame, its exact time `fraction` after it. Gives end.
    std::int32_t renderUpTo(float* const* outputs, std::int32_t offset, std::int32_t end,
                            std::int32_t tickFrame, float fraction);
    // Dispatches a queued event at its frame, framesToTick (exact) before the next tick.
    void applyEvent(const QueuedEvent& event, float framesToTick);
    // A voice's control step at the frame its note event took effect, framesToTick before the next tick,
    // which then takes the share of a step that the time to it makes; a started voice also takes its first
    // gain step, so that it sounds from that very frame.
    void stepAtEvent(Voice& voice, bool started, float framesToTick);
    void tickVoice(Voice& voice);
    // tickVoices for a tick whose exact time is `fraction` after the frame it runs at.
    void tickAt(float fraction);
    void startGain(Voice& voice) const;
    // The length of a control tick, 1 ms of the block's rate, in frames.
    float tickFrames() const { return sampleRate_ * 0.001f; }
    // The frames from the block's first to the song grid's next tick.
    float gridCountdown(std::int64_t songFrame);
    void publishVoiceViews();

    Program& program_;
    const LoadedSampleTable& samples_;
    AudioGuard& guard_;
    SampleSwaps* swaps_ = nullptr;
    ProgramChangeHandler programChangeHandler_ = nullptr;
    void* programChangeOwner_ = nullptr;

    ControllerScales controllers_;
    std::atomic<float> hostRate_{44100.0f};
    // The rate the block in hand renders at, taken from hostRate_ when it begins (RT).
    float sampleRate_ = 44100.0f;
    float rateFactor_ = 1.0f;
    std::atomic<bool> voiceResetRequested_{false};
    VoiceBank voices_;
    VoiceLanes lanes_;
    float tickCountdown_ = 0.0f;
    // The next tick on the grid, while a block runs; the frames processed since the reset, the grid's
    // position for blocks without the song's.
    std::int64_t gridTick_ = 0;
    std::int64_t processedFrames_ = 0;
    std::int64_t gridRate_ = 0;
    // The exact time of the control step being taken, in frames after the frame it is taken at: a tick's
    // fraction, 0 at a note event's frame.
    float stepTime_ = 0.0f;
    EventQueue queue_;
    KeyboardNoteQueue keyboardNotes_;

    std::atomic<bool> editorOpen_{false};
    std::atomic<std::int32_t> editorSelectedSlot_{-1};
    std::atomic<std::int32_t> markerRevision_{0};
    std::atomic<std::int32_t> lastPlayedNote_{-1};

    // The editor's copy of the voices, published with relaxed stores so that its reads never race the
    // records the audio thread works on.
    std::atomic<bool> viewHeld_[kVoiceCount];
    std::atomic<std::int32_t> viewNote_[kVoiceCount];
    std::atomic<const LoadedSample*> viewSample_[kVoiceCount];
    std::atomic<double> viewPosition_[kVoiceCount];
};

} // namespace kuvaro
