// SPDX-License-Identifier: GPL-2.0-or-later
// The adapter's operations on the engine the build chose (KUVARO_STRETCH_ENGINE names its table).
#include "stretch/StretchEngine.h"

namespace kuvaro {
namespace {

// Passes each operation unchanged to one engine table fixed at compile time. The state block's
// layout belongs to that engine, so its size, its processing and its release must all come from
// the same table. Binding the reference needs only the table's address, not its contents.
const StretchEngine& chosen = KUVARO_STRETCH_ENGINE;

} // namespace

const char* stretchEngineVersion() {
    return chosen.version;
}

std::size_t stretchStateSize() {
    return chosen.stateSize();
}

int stretchDelay(double timeRatio, double pitchRatio, double formantRatio, int stretchMode,
                 float sampleRate) {
    return chosen.delay(timeRatio, pitchRatio, formantRatio, stretchMode, sampleRate);
}

int stretchProcess(double timeRatio, double pitchRatio, double formantRatio, int stretchMode,
                   float sampleRate, int channels, int origin, int inputLength, int& inputPosition,
                   int& inputCount, float* const channelBuffers[stretchMaxChannels], void* state) {
    // Position and count travel by reference, so the engine's next request lands directly in the
    // caller's variables.
    return chosen.process(timeRatio, pitchRatio, formantRatio, stretchMode, sampleRate, channels, origin,
                          inputLength, inputPosition, inputCount, channelBuffers, state);
}

void stretchRelease(void* state) {
    chosen.release(state);
}

} // namespace kuvaro
