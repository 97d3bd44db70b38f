// SPDX-License-Identifier: GPL-2.0-or-later
// A recording converted as a loop. Fed with silence past both ends, an engine fades the loop in and out and
// the converted loop steps where it wraps; fed instead with its own tail before its head and its head after
// its tail, the engine sees what a listener hears when the loop plays round, and the N frames cropped from
// the middle wrap as the recording did.
#pragma once

#include <cstdint>

namespace kuvaro {

struct LoopFeed {
    std::int64_t length;  // of the recording
    std::int64_t context; // frames fed before its frame 0 and again after its last frame

    // The engine's input length: the recording with its context either side.
    std::int64_t fedLength() const { return length + 2 * context; }
    // Output frames before the one that lines up with the recording's frame 0.
    std::int64_t lead(double timeRatio) const;
    // The recording's frame that fed frame `fed` repeats (fed frames run 0 .. fedLength - 1).
    std::int64_t sourceFrame(std::int64_t fed) const;
    // Fed frames from `fed` on that repeat consecutive frames of the recording (at least 1).
    std::int64_t runFrom(std::int64_t fed) const { return length - sourceFrame(fed); }

    // An engine's output does not repeat exactly from one round of the loop to the next (phases drift,
    // hits are found a frame or two apart), so the converted loop's last frame does not quite lead into its
    // first. The frames that follow the N cropped ones do, and the first seamFrames(N) frames of the loop
    // are blended from them into the loop's own: frame i = w(i) x own + (1 - w(i)) x following.
    int seamFrames(std::int64_t converted) const;
    static float seamWeight(int i, int frames);
};

// CT. The feed for a recording of `length` frames at `sampleRate`: context of about 0.19 s, enough for every
// window of either engine to see the loop's other end.
LoopFeed loopFeedFor(std::int64_t length, double sampleRate);

} // namespace kuvaro
