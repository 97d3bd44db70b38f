// SPDX-License-Identifier: GPL-2.0-or-later
// The sound engine as one component of the plug-in: MIDI intake, the event queue, block processing in 1 ms
// control ticks, the 48 voices and their kernels, envelopes and filters.
// Thread tags: RT audio thread, CT user-interface/host thread, OFF only while no block renders (under the
// guard).
#pragma once

#include "content/LoadedSampleTable.h"
#include "core/AudioGuard.h"
#include "core/Program.h"

#include <cstdint>

struct VstEvents;

namespace kuvaro {

class SoundEngine {
public:
    // Called on the audio thread when a program change 0 is dispatched; the owner re-applies the program
    // (setProgram) and asks the host to update its display.
    using ProgramChangeHandler = void (*)(void* owner, int program);

    SoundEngine(Program& program, const LoadedSampleTable& samples, AudioGuard& guard);

    void setProgramChangeHandler(ProgramChangeHandler handler, void* owner); // OFF

    // resetEngine without the sample rate: queue reset, voices zeroed, controller values 1.0, tickCountdown 0.
    void reset();                    // OFF
    void setSampleRate(float rate);  // OFF: host rate and rateFactor = 44100 / rate
    float sampleRate() const;
    float rateFactor() const;
    void zeroVoices(); // OFF (resume) and RT (all-notes-off controllers)

    std::int32_t processEvents(const VstEvents* events);            // RT
    void process(float* const* outputs, std::int32_t frames);       // RT, adds into the eight outputs
    void keyboardNote(int note, float velocity);                    // CT, the editor's keys

    void stopHeldSlotVoices(int slot);                 // OFF
    void stopSampleVoices(const LoadedSample& sample); // OFF
    void stopAllVoices();                              // OFF

    // Editor state the engine consults and leaves for the editor to poll.
    void setEditorOpen(bool open);       // CT
    void setEditorSelectedSlot(int slot); // CT
    std::int32_t markerRevision() const; // CT
    int lastPlayedNote() const;          // CT
};

} // namespace kuvaro
