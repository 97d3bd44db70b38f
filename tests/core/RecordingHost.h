// SPDX-License-Identifier: GPL-2.0-or-later
// A host callback that answers the version query and records every other call with the thread it came from.
#pragma once

#include "vst/VstTypes.h"

#include <mutex>
#include <thread>
#include <vector>

namespace kuvaro::test {

// Keeps a list of host calls that tests can inspect while other threads add to it. The callback
// carries no pointer to its recorder and finds it through one shared pointer, set by the
// constructor and cleared by the destructor. Hence one recorder exists at a time, and it must
// outlive the threads that call back.
struct HostCall {
    std::int32_t opcode;
    std::int32_t index;
    float value;
    std::thread::id thread;
};

class RecordingHost {
public:
    RecordingHost() { current() = this; }
    ~RecordingHost() { current() = nullptr; }
    RecordingHost(const RecordingHost&) = delete;
    RecordingHost& operator=(const RecordingHost&) = delete;

    static VstIntPtr VSTCALLBACK callback(AEffect*, std::int32_t opcode, std::int32_t index, VstIntPtr, void*,
                                          float opt) {
        // Answered before the recorder is looked up, so it works without one and is absent from
        // the records.
        if (opcode == audioMasterVersion) {
            return 2400;
        }
        if (RecordingHost* host = current()) {
            std::lock_guard<std::mutex> lock(host->mutex_);
            host->calls_.push_back(HostCall{opcode, index, opt, std::this_thread::get_id()});
        }
        return opcode == audioMasterUpdateDisplay ? 1 : 0;
    }

    void clear() {
        std::lock_guard<std::mutex> lock(mutex_);
        calls_.clear();
    }
    std::vector<HostCall> calls(std::int32_t opcode) const {
        std::lock_guard<std::mutex> lock(mutex_);
        std::vector<HostCall> found;
        for (const HostCall& call : calls_) {
            if (call.opcode == opcode) {
                found.push_back(call);
            }
        }
        return found;
    }
    // Returns a copy, which the caller can walk without holding the lock.
    std::vector<HostCall> all() const {
        std::lock_guard<std::mutex> lock(mutex_);
        return calls_;
    }

private:
    static RecordingHost*& current() {
        static RecordingHost* host = nullptr;
        return host;
    }

    mutable std::mutex mutex_;
    std::vector<HostCall> calls_;
};

} // namespace kuvaro::test
