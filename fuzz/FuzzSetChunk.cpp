// SPDX-License-Identifier: GPL-2.0-or-later
// setChunk through the entry point: any bytes as the host's state chunk, restored before the first resume (so
// the chunk's own selections are loaded from the content library), then every slot note played.
#include "fuzz/FuzzPlugin.h"
#include "fuzz/FuzzTarget.h"

#include <cstdlib>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    AEffect* effect = kuvaro::fuzz::createEffect();
    if (!effect) {
        std::abort();
    }
    std::vector<std::uint8_t> chunk(data, data + size);
    const VstIntPtr answer = effect->dispatcher(effect, effSetChunk, 0, static_cast<VstIntPtr>(size),
                                                chunk.empty() ? nullptr : chunk.data(), 0.0f);
    if (answer != static_cast<VstIntPtr>(size)) {
        std::abort(); // the full size is reported back, whatever it was
    }
    effect->dispatcher(effect, effMainsChanged, 0, 1, nullptr, 0.0f);
    kuvaro::fuzz::playAllSlots(effect);
    void* state = nullptr;
    // The program and the extension after it.
    if (effect->dispatcher(effect, effGetChunk, 0, 0, &state, 0.0f) != 4064 + 16 || !state) {
        std::abort();
    }
    kuvaro::fuzz::closeEffect(effect);
    return 0;
}
