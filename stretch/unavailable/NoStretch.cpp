// SPDX-License-Identifier: GPL-2.0-or-later
// A build without a time-stretch engine: every run is refused at its first call, and the caller keeps the
// recording's audio at its own tempo and pitch.
#include "stretch/StretchEngine.h"

#include "record/Trace.h"

namespace kuvaro {
namespace {

std::size_t noStateSize() {
    return sizeof(int);
}

int noDelay(double, double, double, int, float) {
    return 0;
}

int noProcess(double, double, double, int, float, int, int, int, int&, int&, float* const[stretchMaxChannels],
              void*) {
    traceMessage("stretchProcess(): no time-stretch engine in this build, the audio stays unconverted\n");
    return -1;
}

void noRelease(void*) {}

} // namespace

const StretchEngine noStretchEngine{"none", "none", &noStateSize, &noDelay, &noProcess, &noRelease};

} // namespace kuvaro
