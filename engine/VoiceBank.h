// SPDX-License-Identifier: GPL-2.0-or-later
// The 48 voice records, the choice of the voice a note-on takes, and the voice stops.
#pragma once

#include "engine/Voice.h"

namespace kuvaro {

class VoiceBank {
public:
    VoiceBank() { zeroAll(); }

    Voice& operator[](int index) { return voices_[index]; }
    const Voice& operator[](int index) const { return voices_[index]; }

    // RT: the record the next note-on overwrites. From the lowest voice that is not held, any later voice
    // with a lower state or a greater phase takes over as the candidate; with every voice held the search
    // starts at voice 0.
    Voice& allocateVoice();

    // RT: the lowest-index held voice whose note has the same low 8 bits, or null.
    Voice* findHeldNote(int note);

    // OFF, and RT for the all-notes-off controllers: every record to zeros (every voice Idle).
    void zeroAll();

    // OFF: each sets the selected voices Idle, not held, without a sample.
    void stopHeldSlotVoices(int slot);
    void stopSampleVoices(const LoadedSample& sample);
    void stopAllVoices();
    // RT at the top of a block, or OFF: the voices playing `from`, previousLength frames long, go on at the
    // same place of `to`, another conversion of the same recording (the same entry with new audio, or
    // another entry): every position scaled by the ratio of the lengths. Without audio in `to` they stop.
    void moveSampleVoices(const LoadedSample& from, const LoadedSample& to, std::int32_t previousLength);

private:
    static void stop(Voice& voice);

    Voice voices_[kVoiceCount];
};

} // namespace kuvaro
