// SPDX-License-Identifier: GPL-2.0-or-later
// A host that reports a transport and a tempo: audioMasterGetTime answers from `time` (or null, or from two
// records in turn, so that the pointer changes between calls), counting the questions; every other call goes
// to kuvaro-host's own callback. One instance at a time; its calls come on the test's thread.
#pragma once

#include "host/HostCallback.h"
#include "vst/VstTypes.h"

namespace kuvaro::test {

class TimeHost {
public:
    TimeHost() { current() = this; }
    ~TimeHost() { current() = nullptr; }
    TimeHost(const TimeHost&) = delete;
    TimeHost& operator=(const TimeHost&) = delete;

    static VstIntPtr VSTCALLBACK callback(AEffect* effect, std::int32_t opcode, std::int32_t index,
                                          VstIntPtr value, void* ptr, float opt) {
        TimeHost* host = current();
        if (opcode != audioMasterGetTime || host == nullptr) {
            return host::hostCallback(effect, opcode, index, value, ptr, opt);
        }
        ++host->requests;
        host->lastFilter = value;
        if (!host->answers) {
            return 0;
        }
        VstTimeInfo& given = host->records_[host->alternate ? host->requests % 2 : 0];
        given = host->time;
        return reinterpret_cast<VstIntPtr>(&given);
    }

    // The transport playing at `position` frames, with a tempo when bpm is above 0.
    void play(double position, double bpm = 0.0) {
        time.samplePos = position;
        time.flags = kVstTransportPlaying | (bpm > 0.0 ? kVstTempoValid : 0);
        time.tempo = bpm;
    }
    void stop() { time.flags &= ~kVstTransportPlaying; }

    VstTimeInfo time{};
    bool answers = true;
    bool alternate = false;
    int requests = 0;
    VstIntPtr lastFilter = -1;

private:
    static TimeHost*& current() {
        static TimeHost* host = nullptr;
        return host;
    }

    VstTimeInfo records_[2]{};
};

} // namespace kuvaro::test
