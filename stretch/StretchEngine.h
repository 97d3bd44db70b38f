// SPDX-License-Identifier: GPL-2.0-or-later
// The engines that can fill the time-stretch adapter, each as the table of its four operations. The build
// picks one for stretch/TimeStretch.h; tests and benchmarks run them side by side. The operations have the
// threads of stretch/TimeStretch.h (CT; never RT).
#pragma once

#include "stretch/TimeStretch.h"

#include <cstddef>

namespace kuvaro {

struct StretchEngine {
    const char* name;
    // What stretchEngineVersion gives for this engine: its name, its library's version where it has one,
    // and the revision of its settings and of how the caller feeds it. Raise the revision with every change
    // that could change the converted audio, so that cached conversions are not reused.
    const char* version;
    std::size_t (*stateSize)();
    int (*delay)(double timeRatio, double pitchRatio, double formantRatio, int stretchMode, float sampleRate);
    int (*process)(double timeRatio, double pitchRatio, double formantRatio, int stretchMode,
                   float sampleRate, int channels, int origin, int inputLength, int& inputPosition,
                   int& inputCount, float* const channelBuffers[stretchMaxChannels], void* state);
    void (*release)(void* state);
};

// Our own engine, on every target.
extern const StretchEngine ownStretchEngine;
// Rubber Band, in builds that have the library (not the 32-bit Windows one).
extern const StretchEngine rubberBandStretchEngine;
// No engine: every run refused, the audio left as recorded.
extern const StretchEngine noStretchEngine;

} // namespace kuvaro
