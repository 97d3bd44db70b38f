// SPDX-License-Identifier: GPL-2.0-or-later
// Rubber Band behind the adapter's operations: a study pass over the whole recording, then the conversion.
#include "stretch/StretchEngine.h"
#include "stretch/StretchRun.h"

#include <rubberband/RubberBandStretcher.h>

#include <algorithm>
#include <cmath>
#include <cstdint>

namespace kuvaro {
namespace {

using RubberBand::RubberBandStretcher;

// The state block holds no audio: Rubber Band keeps its own buffers, so the block carries the stretcher and
// where the run stands.
struct StretchState {
    StretchRun run;
    int emptyCalls; // calls in a row without output once all input is in
    RubberBandStretcher* stretcher;

    bool start(const StretchSettings& settings);
    int step(float* const* buffers);
};

// After the last input a stretcher without threads has everything it needs; output that still has not come
// after this many calls will not come, and the run ends with silence instead of spinning.
constexpr int maxEmptyCalls = 64;

using Settings = StretchSettings;

// The formant ratio is relative to the shifted output, as Rubber Band's formant scale is: 1 moves the
// envelope with the pitch, 1 / pitch keeps it where the recording has it. The finer engine takes any other
// ratio as a formant scale; the faster engine knows only the two, so it takes the nearer one. Without a
// pitch change there is nothing to keep, and preservation would only cost time (a sixth more, same output).
bool keepsFormants(const Settings& s) {
    return std::abs(std::log(s.formantRatio * s.pitchRatio)) < 1e-6 &&
           std::abs(std::log(s.pitchRatio)) > 1e-9;
}

bool nearerToKeeping(const Settings& s) {
    return std::abs(std::log(s.formantRatio * s.pitchRatio)) < std::abs(std::log(s.formantRatio));
}

RubberBandStretcher* createStretcher(const Settings& s, int channels) {
    // The faster engine's standard window lets a stretched click drift up to 9 ms off its beat (120 to 90
    // BPM); its short window keeps loops on the beat within 5 ms. Its phase resets at every detected
    // transient pull a held tone up to 2 % off pitch; resetting only outside the range of fundamentals keeps
    // both the clicks and the pitch.
    RubberBandStretcher::Options options =
        RubberBandStretcher::OptionProcessOffline | RubberBandStretcher::OptionThreadingNever |
        (s.finer ? RubberBandStretcher::OptionEngineFiner
                 : RubberBandStretcher::OptionEngineFaster | RubberBandStretcher::OptionWindowShort |
                       RubberBandStretcher::OptionTransientsMixed);
    const bool formantScale = s.finer && !keepsFormants(s) && std::abs(std::log(s.formantRatio)) > 1e-6;
    // A formant scale takes effect only with formant handling switched on.
    if (keepsFormants(s) || formantScale || (!s.finer && nearerToKeeping(s))) {
        options |= RubberBandStretcher::OptionFormantPreserved;
    }
    try {
        auto* stretcher =
            new RubberBandStretcher(static_cast<std::size_t>(s.sampleRate),
                                    static_cast<std::size_t>(channels), options, s.timeRatio, s.pitchRatio);
        if (formantScale) {
            stretcher->setFormantScale(s.formantRatio);
        }
        stretcher->setMaxProcessSize(stretchBufferFrames);
        return stretcher;
    } catch (...) {
        return nullptr;
    }
}

int blockFrom(const StretchState& st, int position) {
    return std::min(stretchBufferFrames, st.run.length - position);
}

// As much input as the stretcher needs for its next output and no more: fed faster, the finer engine
// outgrows its input buffer at large ratios and ends short.
int feedFrom(const StretchState& st, int position) {
    const auto required =
        static_cast<int>(std::min<std::size_t>(st.stretcher->getSamplesRequired(), stretchBufferFrames));
    return std::min(blockFrom(st, position), std::max(required, 1));
}

// Study pass: the whole input once, no output.
void study(StretchState& st, float* const* buffers, int frames) {
    const int end = st.run.nextPosition + frames;
    st.stretcher->study(buffers, static_cast<std::size_t>(frames), end >= st.run.length);
    if (end >= st.run.length) {
        st.run.phase = StretchPhase::Converting;
        askFor(st.run, 0, feedFrom(st, 0));
    } else {
        askFor(st.run, end, blockFrom(st, end));
    }
}

// Conversion pass: the input again from frame 0; output is collected before more input is asked for, so no
// call returns more than one buffer of it.
int convert(StretchState& st, float* const* buffers, int frames) {
    RubberBandStretcher& stretcher = *st.stretcher;
    const int end = st.run.nextPosition + frames;
    if (frames > 0) {
        stretcher.process(buffers, static_cast<std::size_t>(frames), end >= st.run.length);
    }
    const int available = stretcher.available();
    int produced = 0;
    if (available > 0) {
        produced = static_cast<int>(
            stretcher.retrieve(buffers, static_cast<std::size_t>(frameRoom(st.run, available))));
        clampStretchOutput(buffers, st.run.channels, produced);
        st.run.delivered += produced;
    }
    const bool allIn = end >= st.run.length;
    st.emptyCalls = (allIn && produced == 0) ? st.emptyCalls + 1 : 0;
    if (st.run.delivered >= st.run.wanted || stretcher.available() < 0 || st.emptyCalls > maxEmptyCalls) {
        stopRun(st, StretchPhase::Done);
        askFor(st.run, end, 0);
    } else if (allIn || stretcher.available() > 0) {
        askFor(st.run, end, 0);
    } else {
        askFor(st.run, end, feedFrom(st, end));
    }
    return produced;
}

bool StretchState::start(const StretchSettings& settings) {
    emptyCalls = 0;
    stretcher = createStretcher(settings, run.channels);
    return stretcher != nullptr;
}

// The caller pads the input past the end with zeros; the stretcher must only see the recording.
int StretchState::step(float* const* buffers) {
    const int frames = recordedFrames(run);
    if (run.phase == StretchPhase::Reading) {
        study(*this, buffers, frames);
        return 0;
    }
    return convert(*this, buffers, frames);
}

int rubberBandDelay(double, double, double, int, float) {
    // Offline, Rubber Band pads and compensates its own latency: output frame 0 is input frame 0.
    return 0;
}

} // namespace

// Revision 2: the loop is fed round.
const StretchEngine rubberBandStretchEngine{"rubberband",
                                            "rubberband " RUBBERBAND_VERSION " / 2",
                                            &stateSizeOf<StretchState>,
                                            &rubberBandDelay,
                                            &processWith<StretchState>,
                                            &releaseWith<StretchState>};

} // namespace kuvaro
