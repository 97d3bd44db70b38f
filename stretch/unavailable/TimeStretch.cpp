// SPDX-License-Identifier: GPL-2.0-or-later
#include "stretch/TimeStretch.h"

#include "core/record/Trace.h"

namespace kuvaro {

// This build has no time-stretch engine: every run is refused at its first call, and the caller keeps the
// recording's audio at its own tempo and pitch.

const char* stretchEngineVersion() {
    return "none";
}

std::size_t stretchStateSize() {
    return sizeof(int);
}

int stretchDelay(double, double, double, int, float) {
    return 0;
}

int stretchProcess(double, double, double, int, float, int, int, int, int&, int&,
                   float* const[stretchMaxChannels], void*) {
    traceMessage("stretchProcess(): no time-stretch engine in this build, the audio stays unconverted\n");
    return -1;
}

void stretchRelease(void*) {}

} // namespace kuvaro
