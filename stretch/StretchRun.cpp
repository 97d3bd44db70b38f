// SPDX-License-Identifier: GPL-2.0-or-later
#include "stretch/StretchRun.h"

#include <algorithm>
#include <cmath>

namespace kuvaro {
namespace {

// Does the bookkeeping of one run: admits or refuses each call, records the input block asked for
// next, and limits output to the frames still owed. checkStretchCall has to come first, because
// the other functions rely on the channels, length and totals it stores at the first call. Nothing
// here sets the phase; that is left to the caller.
bool buffersPresent(float* const* buffers, int channels) {
    return std::none_of(buffers, buffers + channels, [](const float* b) { return b == nullptr; });
}

bool validPhase(StretchPhase phase) {
    return phase == StretchPhase::NotStarted || phase == StretchPhase::Reading ||
           phase == StretchPhase::Converting || phase == StretchPhase::Done;
}

} // namespace

StretchCall checkStretchCall(StretchRun& run, const StretchSettings& settings, int channels, int inputLength,
                             int inputPosition, int inputCount, float* const* buffers) {
    if (!validPhase(run.phase)) {
        return StretchCall::Refuse;
    }
    if (run.phase != StretchPhase::NotStarted) {
        // The channels argument is not looked at again; the count stored at the first call decides
        // which buffers must exist.
        return buffersPresent(buffers, run.channels) && inputPosition == run.nextPosition &&
                       inputCount == run.nextCount
                   ? StretchCall::Continue
                   : StretchCall::Refuse;
    }
    const int used = std::clamp(channels, 1, stretchMaxChannels);
    if (!buffersPresent(buffers, used) || inputPosition != 0 || inputCount < 0 ||
        inputCount > stretchBufferFrames || inputLength < 0) {
        return StretchCall::Refuse;
    }
    run.channels = used;
    run.length = inputLength;
    // In the default rounding mode 5 frames at ratio 0.5 make 2.5 and so 2, while 7 make 3.5 and
    // so 4.
    run.wanted =
        static_cast<std::int64_t>(std::nearbyint(static_cast<double>(inputLength) * settings.timeRatio));
    run.delivered = 0;
    askFor(run, 0, inputCount);
    return StretchCall::Start;
}

int recordedFrames(const StretchRun& run) {
    // For a length of 10000, a block of 4096 asked for at 8192 holds 1808 recorded frames.
    return std::clamp(run.length - run.nextPosition, 0, run.nextCount);
}

int giveSilence(StretchRun& run, float* const* buffers) {
    // Past N frameRoom would give 0, so a full buffer is used instead.
    const int count = run.delivered < run.wanted ? frameRoom(run, stretchBufferFrames) : stretchBufferFrames;
    for (int c = 0; c < run.channels; ++c) {
        std::fill_n(buffers[c], count, 0.0f);
    }
    run.delivered += count;
    askFor(run, run.nextPosition, 0);
    return count;
}

int frameRoom(const StretchRun& run, std::int64_t available) {
    return static_cast<int>(std::clamp<std::int64_t>(
        std::min<std::int64_t>(available, run.wanted - run.delivered), 0, stretchBufferFrames));
}

} // namespace kuvaro
