// SPDX-License-Identifier: GPL-2.0-or-later
// Our own engine behind the adapter's operations. It reads the whole recording once (returning no output),
// studies it, and then gives the N frames, at most one buffer per call.
#include "stretch/StretchEngine.h"
#include "stretch/StretchRun.h"
#include "stretch/own/OwnStretcher.h"

#include <algorithm>
#include <new>

namespace kuvaro {
namespace {

using own::OwnStretcher;

struct OwnState {
    StretchRun run;
    OwnStretcher* stretcher;
};

void finish(OwnState& st, StretchPhase next) {
    delete st.stretcher;
    st.stretcher = nullptr;
    st.run.phase = next;
}

int convert(OwnState& st, float* const* buffers) {
    const int count = frameRoom(st.run, stretchBufferFrames);
    st.stretcher->render(buffers, count);
    clampStretchOutput(buffers, st.run.channels, count);
    st.run.delivered += count;
    if (st.run.delivered >= st.run.wanted) {
        finish(st, StretchPhase::Done);
    }
    askFor(st.run, st.run.length, 0);
    return count;
}

int read(OwnState& st, float* const* buffers) {
    const int frames = recordedFrames(st.run);
    for (int c = 0; c < st.run.channels; ++c) {
        st.stretcher->take(c, st.run.nextPosition, buffers[c], frames);
    }
    const int end = st.run.nextPosition + frames;
    if (end < st.run.length) {
        askFor(st.run, end, std::min(stretchBufferFrames, st.run.length - end));
        return 0;
    }
    st.stretcher->prepare();
    st.run.phase = StretchPhase::Converting;
    return convert(st, buffers);
}

std::size_t ownStateSize() {
    return sizeof(OwnState);
}

int ownDelay(double, double, double, int, float) {
    // Offline, every window is centred on its own frame: output frame 0 is input frame 0.
    return 0;
}

int ownProcess(double timeRatio, double pitchRatio, double formantRatio, int stretchMode, float sampleRate,
               int channels, int, int inputLength, int& inputPosition, int& inputCount,
               float* const channelBuffers[stretchMaxChannels], void* state) {
    if (!state || !channelBuffers || !channelBuffers[0]) {
        return -1;
    }
    auto& st = *static_cast<OwnState*>(state);
    const StretchSettings settings =
        stretchSettingsFor(timeRatio, pitchRatio, formantRatio, stretchMode, sampleRate);
    const StretchPhase before = st.run.phase;
    const StretchCall call =
        checkStretchCall(st.run, settings, channels, inputLength, inputPosition, inputCount, channelBuffers);
    if (call == StretchCall::Refuse) {
        // A block that was never a state is left alone; a run that strays is over.
        if (before == StretchPhase::Reading || before == StretchPhase::Converting) {
            finish(st, StretchPhase::Failed);
        } else if (before == StretchPhase::NotStarted || before == StretchPhase::Done) {
            st.run.phase = StretchPhase::Failed;
        }
        return -1;
    }
    int produced = 0;
    try {
        if (call == StretchCall::Start) {
            st.stretcher = nullptr;
            if (st.run.length == 0) {
                st.run.phase = StretchPhase::Done;
                inputPosition = st.run.nextPosition;
                inputCount = st.run.nextCount;
                return 0;
            }
            st.stretcher = new OwnStretcher(settings, st.run.channels, st.run.length);
            st.run.phase = StretchPhase::Reading;
        }
        switch (st.run.phase) {
        case StretchPhase::Reading:
            produced = read(st, channelBuffers);
            break;
        case StretchPhase::Converting:
            produced = convert(st, channelBuffers);
            break;
        default:
            produced = giveSilence(st.run, channelBuffers);
            break;
        }
    } catch (const std::bad_alloc&) {
        finish(st, StretchPhase::Failed);
        return -1;
    }
    inputPosition = st.run.nextPosition;
    inputCount = st.run.nextCount;
    return produced;
}

void ownRelease(void* state) {
    if (!state) {
        return;
    }
    auto& st = *static_cast<OwnState*>(state);
    if (st.run.phase == StretchPhase::Reading || st.run.phase == StretchPhase::Converting) {
        finish(st, StretchPhase::Done);
    }
}

} // namespace

const StretchEngine ownStretchEngine{"own", &ownStateSize, &ownDelay, &ownProcess, &ownRelease};

} // namespace kuvaro
