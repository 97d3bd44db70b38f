// SPDX-License-Identifier: GPL-2.0-or-later
#include "core/PlayerPlugin.h"

#include "editor/OSEditor.h"

#include <new>

namespace kuvaro {

PlayerPlugin::PlayerPlugin(audioMasterCallback audioMaster) : OS(audioMaster) {
    // The editor's base registers it with the plug-in, which sets the has-editor flag and owns it.
    if (!new (std::nothrow) OSEditor(this)) {
        constructionFailed = true;
    }
}

PlayerPlugin::~PlayerPlugin() {
    // A worker filling the browse bank reaches the editor through setEditorCursor: it ends before the editor.
    stopWorker();
    // The base would delete the editor after OS is gone; closing a window needs the engine and the content.
    setEditor(nullptr);
}

void PlayerPlugin::setParameter(std::int32_t index, float value) {
    OS::setParameter(index, value);
    if (OSEditor* shown = osEditor()) {
        shown->postUpdate();
        shown->setParameter(index, value);
    }
}

void PlayerPlugin::setEditorCursor(int kind) {
    if (OSEditor* shown = osEditor()) {
        shown->setWaitCursor(kind);
    }
}

void PlayerPlugin::setEditorScale(double factor) {
    if (OSEditor* shown = osEditor()) {
        shown->setHostScale(factor);
    }
}

OSEditor* PlayerPlugin::osEditor() const {
    return static_cast<OSEditor*>(editor);
}

} // namespace kuvaro
