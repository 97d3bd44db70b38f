// SPDX-License-Identifier: GPL-2.0-or-later
// The program file loader: any bytes as a .fxp file, loaded into a resumed instance, then every slot note
// played. The loader is reached through the plug-in object, as the editor reaches it.
#include "formats/vst2/PlayerPlugin.h"
#include "fuzz/FuzzPlugin.h"
#include "fuzz/FuzzTarget.h"

#include <cstdio>
#include <cstdlib>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static const std::string path = kuvaro::fuzz::fuzzFolder() + "/input.fxp";
    if (std::FILE* file = std::fopen(path.c_str(), "wb")) {
        std::fwrite(data, 1, size, file);
        std::fclose(file);
    } else {
        std::abort();
    }
    AEffect* effect = kuvaro::fuzz::createEffect();
    if (!effect) {
        std::abort();
    }
    effect->dispatcher(effect, effMainsChanged, 0, 1, nullptr, 0.0f);
    static_cast<kuvaro::PlayerPlugin*>(static_cast<AudioEffect*>(effect->object))
        ->instrument()
        .loadProgramFile(path.c_str());
    kuvaro::fuzz::playAllSlots(effect);
    kuvaro::fuzz::closeEffect(effect);
    return 0;
}
