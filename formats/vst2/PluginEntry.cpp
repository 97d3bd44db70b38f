// SPDX-License-Identifier: GPL-2.0-or-later
#include "formats/vst2/PluginEntry.h"

#include "formats/vst2/PlayerPlugin.h"

#include <new>

namespace kuvaro {

AEffect* createEffect(audioMasterCallback audioMaster) {
    // Without a callback there is no host to ask for its version.
    if (!audioMaster || audioMaster(nullptr, audioMasterVersion, 0, 0, nullptr, 0.0f) == 0) {
        return nullptr;
    }
    // Nothing may escape into the host's C code.
    try {
        PlayerPlugin* plugin = new (std::nothrow) PlayerPlugin(audioMaster);
        if (!plugin) {
            return nullptr;
        }
        if (plugin->constructionFailed) {
            delete plugin;
            return nullptr;
        }
        return plugin->getAeffect();
    } catch (...) {
        return nullptr;
    }
}

} // namespace kuvaro

extern "C" AEffect* VSTCALLBACK VSTPluginMain(audioMasterCallback audioMaster) {
    return kuvaro::createEffect(audioMaster);
}
