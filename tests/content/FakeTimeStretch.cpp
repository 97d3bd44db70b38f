// SPDX-License-Identifier: GPL-2.0-or-later
#include "FakeTimeStretch.h"

#include "stretch/TimeStretch.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

namespace kuvaro {
namespace fake {

int delay = 0;
int failAtCall = 0;
int calls = 0;
int releases = 0;
int maxInputRequest = 0;
double lastPitchRatio = 0.0, lastFormantRatio = 0.0;

void reset() {
    delay = 0;
    failAtCall = 0;
    calls = 0;
    releases = 0;
    maxInputRequest = 0;
}

namespace {

constexpr int kMaxFrames = 1 << 16;

struct State {
    int started;
    int runCall;
    std::int64_t consumed; // input frames received, in order
    std::int64_t emitted;  // output frames delivered, delay included
    float input[2][kMaxFrames];
};

} // namespace
} // namespace fake

std::size_t stretchStateSize() {
    return sizeof(fake::State);
}

int stretchDelay(double, double, double, int, float) {
    return fake::delay;
}

int stretchProcess(double timeRatio, double pitchRatio, double formantRatio, int, float, int channels, int,
                   int inputLength, int& inputPosition, int& inputCount,
                   float* const buffers[stretchMaxChannels], void* state) {
    auto* s = static_cast<fake::State*>(state);
    ++fake::calls;
    ++s->runCall;
    fake::lastPitchRatio = pitchRatio;
    fake::lastFormantRatio = formantRatio;
    if (!buffers[0] || s->runCall == fake::failAtCall || inputLength > fake::kMaxFrames) {
        return -1;
    }
    // Take the input the caller was asked for.
    if (inputPosition == s->consumed && inputCount > 0) {
        for (int c = 0; c < channels; ++c) {
            std::copy(buffers[c], buffers[c] + inputCount, s->input[c] + s->consumed);
        }
        s->consumed += inputCount;
    }
    // Deliver what the input received so far allows, in pieces of uneven size.
    const int piece = 700 + (s->runCall * 389) % 1500;
    int r = 0;
    while (r < piece) {
        const std::int64_t k = s->emitted + r - fake::delay;
        const std::int64_t source = k < 0 ? -1 : static_cast<std::int64_t>(std::floor(k / timeRatio));
        if (source >= s->consumed && s->consumed < inputLength) {
            break; // needs more input
        }
        for (int c = 0; c < channels; ++c) {
            buffers[c][r] = k < 0 ? fake::kDelayMarker : source < inputLength ? s->input[c][source] : 0.0f;
        }
        ++r;
    }
    s->emitted += r;
    // Ask for the next piece of input, of uneven size too.
    inputPosition = static_cast<int>(s->consumed);
    inputCount =
        static_cast<int>(std::min<std::int64_t>(inputLength - s->consumed, 1000 + s->runCall * 613 % 3000));
    fake::maxInputRequest = std::max(fake::maxInputRequest, inputCount);
    return r;
}

void stretchRelease(void*) {
    ++fake::releases;
}

} // namespace kuvaro
