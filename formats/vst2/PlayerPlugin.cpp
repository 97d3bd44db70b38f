// SPDX-License-Identifier: GPL-2.0-or-later
#include "formats/vst2/PlayerPlugin.h"

#include "editor/OSEditor.h"
#include "formats/vst2/VstEditor.h"

#include <new>

namespace kuvaro {

PlayerPlugin::PlayerPlugin(audioMasterCallback audioMaster) : OS(audioMaster, &createOSEditor) {
    // The plug-in owns its VST 2 editor object, which sets the has-editor flag.
    VstEditor* hostEditor =
        instrument().hasEditor() ? new (std::nothrow) VstEditor(this, instrument(), osEditor()) : nullptr;
    if (!hostEditor) {
        constructionFailed = true;
        return;
    }
    setEditor(hostEditor);
}

OSEditor* PlayerPlugin::osEditor() const {
    return static_cast<OSEditor*>(instrument().editor());
}

} // namespace kuvaro
