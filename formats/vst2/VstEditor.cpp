// SPDX-License-Identifier: GPL-2.0-or-later
#include "formats/vst2/VstEditor.h"

#include "formats/vst2/VstKeys.h"
#include "instrument/Instrument.h"
#include "toolkit/AEffGUIEditor.h"

#include <cstdint>

namespace kuvaro {

bool VstEditor::getRect(ERect** rect) {
    int width = 0;
    int height = 0;
    if (!rect || !instrument_.editorSize(width, height)) {
        return false;
    }
    // The order is top, left, bottom, right, so height comes before width: an 800 by 600 editor
    // gives {0, 0, 600, 800}. The host receives a pointer to this member, which therefore has to
    // outlive the call; each successful call overwrites it.
    rect_ = {0, 0, static_cast<std::int16_t>(height), static_cast<std::int16_t>(width)};
    *rect = &rect_;
    return true;
}

bool VstEditor::open(void* parentWindow) {
    AEffEditor::open(parentWindow);
    return instrument_.openEditor(parentWindow);
}

void VstEditor::close() {
    // Reverse order of open: the instrument's editor goes first, then the base class's record of
    // the window.
    instrument_.closeEditor();
    AEffEditor::close();
}

void VstEditor::idle() {
    instrument_.idleEditor();
}

bool VstEditor::onKeyDown(VstKeyCode& host) {
    CKeyCode key;
    // False when there is no key-taking editor, when the key has no kit code, or when the editor
    // declines it.
    return keys_ && kitKeyOf(host, key) && keys_->onKeyDown(key);
}

bool VstEditor::onKeyUp(VstKeyCode& host) {
    CKeyCode key;
    return keys_ && kitKeyOf(host, key) && keys_->onKeyUp(key);
}

bool VstEditor::onWheel(float distance) {
    return instrument_.editorWheel(distance);
}

} // namespace kuvaro
