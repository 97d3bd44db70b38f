// SPDX-License-Identifier: GPL-2.0-or-later
// Our own engine behind the adapter's operations. It reads the whole recording once (returning no output),
// studies it, and then gives the N frames, at most one buffer per call.
#include "stretch/StretchEngine.h"
#include "stretch/StretchRun.h"
#include "stretch/own/OwnStretcher.h"

#include <algorithm>

namespace kuvaro {
namespace {

using own::OwnStretcher;

struct OwnState {
    StretchRun run;
    OwnStretcher* stretcher;

    bool start(const StretchSettings& settings) {
        stretcher = new OwnStretcher(settings, run.channels, run.length);
        return true;
    }
    int step(float* const* buffers);
};

int convert(OwnState& st, float* const* buffers) {
    const int count = frameRoom(st.run, stretchBufferFrames);
    st.stretcher->render(buffers, count);
    clampStretchOutput(buffers, st.run.channels, count);
    st.run.delivered += count;
    if (st.run.delivered >= st.run.wanted) {
        stopRun(st, StretchPhase::Done);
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

int OwnState::step(float* const* buffers) {
    return run.phase == StretchPhase::Reading ? read(*this, buffers) : convert(*this, buffers);
}

int ownDelay(double, double, double, int, float) {
    // Offline, every window is centred on its own frame: output frame 0 is input frame 0.
    return 0;
}

} // namespace

const StretchEngine ownStretchEngine{
    "own", "own / 3", &stateSizeOf<OwnState>, &ownDelay, &processWith<OwnState>, &releaseWith<OwnState>};

} // namespace kuvaro
