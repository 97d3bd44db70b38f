// SPDX-License-Identifier: GPL-2.0-or-later
// Where one run stands, the part of a state block every engine keeps the same way: which pass it is in, the
// input it asked for, and how many of the N frames it has given. It sits at the start of each engine's state
// block; a zeroed block is a run not yet started, and the phase tag tells a used block from garbage.
#pragma once

#include "stretch/StretchSettings.h"
#include "stretch/TimeStretch.h"

#include <cstddef>
#include <cstdint>

namespace kuvaro {

enum class StretchPhase : std::uint32_t {
    NotStarted = 0,
    Reading = 0x52454144u,    // the engine takes the input (and may give output already)
    Converting = 0x434F4E56u, // a second pass: output, and for some engines the input again
    Done = 0x444F4E45u,       // engine gone: silence from here on
    Failed = 0x4641494Cu,
};

struct StretchRun {
    StretchPhase phase;
    int channels;
    int length;
    int nextPosition; // the input frames the caller was asked for
    int nextCount;
    std::int64_t wanted; // N, the frames that line up with the input
    std::int64_t delivered;
};

enum class StretchCall { Start, Continue, Refuse };

// CT. Checks a call against the run: the first call of a run must start at frame 0 with buffers for every
// channel (then the run takes its channels, length and N from it, and asks again for that first block),
// later calls must bring exactly the input asked for. Refuse leaves the run as it was.
StretchCall checkStretchCall(StretchRun& run, const StretchSettings& settings, int channels, int inputLength,
                             int inputPosition, int inputCount, float* const* buffers);

// CT. The input frames of this call that belong to the recording (the caller pads past the end with zeros).
int recordedFrames(const StretchRun& run);

inline void askFor(StretchRun& run, int position, int count) {
    run.nextPosition = position;
    run.nextCount = count;
}

// CT. Output the engine did not fill up to N, and everything past N: silence, as for input past the end.
int giveSilence(StretchRun& run, float* const* buffers);

// CT. The output frames the caller may take now: at most one buffer, and no more than are left of N.
int frameRoom(const StretchRun& run, std::int64_t available);

// CT. Frees the engine of a State (below) and sets the phase.
template <typename State> void stopRun(State& st, StretchPhase next) {
    delete st.stretcher;
    st.stretcher = nullptr;
    st.run.phase = next;
}

// CT. One stretchProcess call of an engine whose state block is State: State has `run`, `stretcher` (the
// engine, owned, null before start) and
//   bool start(const StretchSettings&)  the engine for a run of run.length > 0 frames (false: none)
//   int step(float* const* buffers)     the call's work while Reading or Converting; output frames
// Checks the call, refuses what does not fit the run (a block that was never a state is left alone, a run
// that strays is over), ends a run of no frames at once, gives silence once the engine is done, and turns a
// throw into a refused, finished run.
template <typename State>
int runStretchCall(State& st, const StretchSettings& settings, int channels, int inputLength,
                   int& inputPosition, int& inputCount, float* const* buffers) {
    const StretchPhase before = st.run.phase;
    const StretchCall call =
        checkStretchCall(st.run, settings, channels, inputLength, inputPosition, inputCount, buffers);
    if (call == StretchCall::Refuse) {
        if (before == StretchPhase::Reading || before == StretchPhase::Converting) {
            stopRun(st, StretchPhase::Failed);
        } else if (before == StretchPhase::NotStarted || before == StretchPhase::Done) {
            st.run.phase = StretchPhase::Failed;
        }
        return -1;
    }
    int produced = 0;
    try {
        if (call == StretchCall::Start) {
            if (st.run.length == 0) {
                st.run.phase = StretchPhase::Done;
            } else if (!st.start(settings)) {
                st.run.phase = StretchPhase::Failed;
                return -1;
            } else {
                st.run.phase = StretchPhase::Reading;
            }
        }
        produced = st.run.phase == StretchPhase::Done
                       ? (call == StretchCall::Start ? 0 : giveSilence(st.run, buffers))
                       : st.step(buffers);
    } catch (...) {
        stopRun(st, StretchPhase::Failed);
        return -1;
    }
    inputPosition = st.run.nextPosition;
    inputCount = st.run.nextCount;
    return produced;
}

// CT. The engine table's three operations that only depend on State, the state block of runStretchCall.
template <typename State> std::size_t stateSizeOf() {
    return sizeof(State);
}

template <typename State>
int processWith(double timeRatio, double pitchRatio, double formantRatio, int stretchMode, float sampleRate,
                int channels, int, int inputLength, int& inputPosition, int& inputCount,
                float* const channelBuffers[stretchMaxChannels], void* state) {
    if (!state || !channelBuffers || !channelBuffers[0]) {
        return -1;
    }
    return runStretchCall(*static_cast<State*>(state),
                          stretchSettingsFor(timeRatio, pitchRatio, formantRatio, stretchMode, sampleRate),
                          channels, inputLength, inputPosition, inputCount, channelBuffers);
}

template <typename State> void releaseWith(void* state) {
    if (!state) {
        return;
    }
    auto& st = *static_cast<State*>(state);
    if (st.run.phase == StretchPhase::Reading || st.run.phase == StretchPhase::Converting) {
        stopRun(st, StretchPhase::Done);
    }
}

} // namespace kuvaro
