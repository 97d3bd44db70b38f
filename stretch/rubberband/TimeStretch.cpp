// SPDX-License-Identifier: GPL-2.0-or-later
#include "stretch/TimeStretch.h"

#include <rubberband/RubberBandStretcher.h>

#include <algorithm>
#include <cmath>
#include <cstdint>

namespace kuvaro {
namespace {

using RubberBand::RubberBandStretcher;

// The state block holds no audio: Rubber Band keeps its own buffers, so the block carries the stretcher and
// where the run stands. A zeroed block is a run not yet started; the tag tells a used block from garbage.
enum class Phase : std::uint32_t {
    NotStarted = 0,
    Study = 0x5354554Du,
    Convert = 0x434F4E56u,
    Done = 0x444F4E45u,
    Failed = 0x4641494Cu,
};

struct StretchState {
    Phase phase;
    int channels;
    int length;
    int nextPosition; // the input frames the caller was asked for
    int nextCount;
    int emptyCalls;      // calls in a row without output once all input is in
    std::int64_t wanted; // N, the frames that line up with the input
    std::int64_t delivered;
    RubberBandStretcher* stretcher;
};

// After the last input a stretcher without threads has everything it needs; output that still has not come
// after this many calls will not come, and the run ends with silence instead of spinning.
constexpr int maxEmptyCalls = 64;

struct Settings {
    double timeRatio;
    double pitchRatio;
    double formantRatio;
    bool finer;
    double sampleRate;
};

double clampRatio(double value, double low, double high) {
    return std::isnan(value) ? 1.0 : std::clamp(value, low, high);
}

Settings settingsFor(double timeRatio, double pitchRatio, double formantRatio, int stretchMode,
                     float sampleRate) {
    Settings s{};
    s.timeRatio = clampRatio(timeRatio, stretchMinTimeRatio, stretchMaxTimeRatio);
    s.pitchRatio = clampRatio(pitchRatio, 0.25, 4.0);
    s.formantRatio = clampRatio(formantRatio, 0.25, 4.0);
    s.finer = stretchMode != 1;
    s.sampleRate =
        std::isnan(sampleRate) ? 44100.0 : std::clamp(static_cast<double>(sampleRate), 8000.0, 192000.0);
    return s;
}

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

void releaseStretcher(StretchState& st, Phase next) {
    delete st.stretcher;
    st.stretcher = nullptr;
    st.phase = next;
}

int fail(StretchState& st) {
    releaseStretcher(st, Phase::Failed);
    return -1;
}

bool validPhase(Phase phase) {
    return phase == Phase::NotStarted || phase == Phase::Study || phase == Phase::Convert ||
           phase == Phase::Done || phase == Phase::Failed;
}

void ask(StretchState& st, int position, int count) {
    st.nextPosition = position;
    st.nextCount = count;
}

int blockFrom(const StretchState& st, int position) {
    return std::min(stretchBufferFrames, st.length - position);
}

// As much input as the stretcher needs for its next output and no more: fed faster, the finer engine
// outgrows its input buffer at large ratios and ends short.
int feedFrom(const StretchState& st, int position) {
    const auto required =
        static_cast<int>(std::min<std::size_t>(st.stretcher->getSamplesRequired(), stretchBufferFrames));
    return std::min(blockFrom(st, position), std::max(required, 1));
}

bool start(StretchState& st, const Settings& s, int channels, int inputLength, int inputPosition,
           int inputCount) {
    if (inputPosition != 0 || inputCount < 0 || inputCount > stretchBufferFrames || inputLength < 0) {
        return false;
    }
    st.channels = channels;
    st.length = inputLength;
    st.wanted = static_cast<std::int64_t>(std::nearbyint(static_cast<double>(inputLength) * s.timeRatio));
    st.delivered = 0;
    st.emptyCalls = 0;
    ask(st, 0, inputCount);
    if (inputLength == 0) {
        st.phase = Phase::Done;
        return true;
    }
    st.stretcher = createStretcher(s, channels);
    if (!st.stretcher) {
        return false;
    }
    st.phase = Phase::Study;
    return true;
}

// Study pass: the whole input once, no output.
void study(StretchState& st, float* const* buffers, int frames) {
    const int end = st.nextPosition + frames;
    st.stretcher->study(buffers, static_cast<std::size_t>(frames), end >= st.length);
    if (end >= st.length) {
        st.phase = Phase::Convert;
        ask(st, 0, feedFrom(st, 0));
    } else {
        ask(st, end, blockFrom(st, end));
    }
}

void clampOutput(float* const* buffers, int channels, int frames) {
    for (int c = 0; c < channels; ++c) {
        float* out = buffers[c];
        for (int i = 0; i < frames; ++i) {
            out[i] = std::isnan(out[i]) ? 0.0f : std::clamp(out[i], -1.0f, 0.9999f);
        }
    }
}

// Conversion pass: the input again from frame 0; output is collected before more input is asked for, so no
// call returns more than one buffer of it.
int convert(StretchState& st, float* const* buffers, int frames) {
    RubberBandStretcher& stretcher = *st.stretcher;
    const int end = st.nextPosition + frames;
    if (frames > 0) {
        stretcher.process(buffers, static_cast<std::size_t>(frames), end >= st.length);
    }
    const int available = stretcher.available();
    int produced = 0;
    if (available > 0) {
        const std::int64_t room = std::min<std::int64_t>(stretchBufferFrames, st.wanted - st.delivered);
        produced = static_cast<int>(
            stretcher.retrieve(buffers, static_cast<std::size_t>(std::min<std::int64_t>(available, room))));
        clampOutput(buffers, st.channels, produced);
        st.delivered += produced;
    }
    const bool allIn = end >= st.length;
    st.emptyCalls = (allIn && produced == 0) ? st.emptyCalls + 1 : 0;
    if (st.delivered >= st.wanted || stretcher.available() < 0 || st.emptyCalls > maxEmptyCalls) {
        releaseStretcher(st, Phase::Done);
        ask(st, end, 0);
    } else if (allIn || stretcher.available() > 0) {
        ask(st, end, 0);
    } else {
        ask(st, end, feedFrom(st, end));
    }
    return produced;
}

// Output the stretcher did not fill up to N, and everything past N, is silence, as it would be for input
// past the end.
int silence(StretchState& st, float* const* buffers) {
    const int count =
        st.delivered < st.wanted
            ? static_cast<int>(std::min<std::int64_t>(stretchBufferFrames, st.wanted - st.delivered))
            : stretchBufferFrames;
    for (int c = 0; c < st.channels; ++c) {
        std::fill_n(buffers[c], count, 0.0f);
    }
    st.delivered += count;
    ask(st, st.nextPosition, 0);
    return count;
}

} // namespace

const char* stretchEngineVersion() {
    // The library's version and ours of the options and the feeding above: raise the number with every
    // change to them.
    return "rubberband " RUBBERBAND_VERSION " / 1";
}

std::size_t stretchStateSize() {
    return sizeof(StretchState);
}

int stretchDelay(double, double, double, int, float) {
    // Offline, Rubber Band pads and compensates its own latency: output frame 0 is input frame 0.
    return 0;
}

int stretchProcess(double timeRatio, double pitchRatio, double formantRatio, int stretchMode,
                   float sampleRate, int channels, int origin, int inputLength, int& inputPosition,
                   int& inputCount, float* const channelBuffers[stretchMaxChannels], void* state) {
    static_cast<void>(origin);
    if (!state || !channelBuffers || !channelBuffers[0]) {
        return -1;
    }
    auto& st = *static_cast<StretchState*>(state);
    if (!validPhase(st.phase) || st.phase == Phase::Failed) {
        return -1;
    }
    if (st.phase == Phase::NotStarted) {
        const int used = std::clamp(channels, 1, stretchMaxChannels);
        if (std::any_of(channelBuffers, channelBuffers + used, [](const float* b) { return b == nullptr; }) ||
            !start(st, settingsFor(timeRatio, pitchRatio, formantRatio, stretchMode, sampleRate), used,
                   inputLength, inputPosition, inputCount)) {
            return fail(st);
        }
    } else if (std::any_of(channelBuffers, channelBuffers + st.channels,
                           [](const float* b) { return b == nullptr; }) ||
               inputPosition != st.nextPosition || inputCount != st.nextCount) {
        return fail(st);
    }

    // The caller pads the input past the end with zeros; the stretcher must only see the recording.
    const int frames = std::clamp(st.length - st.nextPosition, 0, st.nextCount);
    int produced = 0;
    try {
        switch (st.phase) {
        case Phase::Study:
            study(st, channelBuffers, frames);
            break;
        case Phase::Convert:
            produced = convert(st, channelBuffers, frames);
            break;
        default:
            produced = silence(st, channelBuffers);
            break;
        }
    } catch (...) {
        return fail(st);
    }
    inputPosition = st.nextPosition;
    inputCount = st.nextCount;
    return produced;
}

void stretchRelease(void* state) {
    if (!state) {
        return;
    }
    auto& st = *static_cast<StretchState*>(state);
    if (st.phase == Phase::Study || st.phase == Phase::Convert) {
        releaseStretcher(st, Phase::Done);
    }
}

} // namespace kuvaro
