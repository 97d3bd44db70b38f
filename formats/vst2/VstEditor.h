// SPDX-License-Identifier: GPL-2.0-or-later
// The instrument's editor as a VST 2 host sees it: the AEffEditor the plug-in object owns, which hands the
// host's editor calls (effEditGetRect, effEditOpen, effEditClose, effEditIdle, keys) to the instrument's
// editor. CT: every operation runs on the host's user-interface thread.
#pragma once

#include "vst/AEffEditor.h"

class AEffGUIEditor;

namespace kuvaro {

class Instrument;

class VstEditor : public AEffEditor {
public:
    // keys: the instrument's editor window as the kit's editor, which takes the host's keys; null for none.
    VstEditor(AudioEffect* effect, Instrument& instrument, AEffGUIEditor* keys)
        : AEffEditor(effect), instrument_(instrument), keys_(keys) {}

    // The window's size now (it grows when the editor expands).
    bool getRect(ERect** rect) override;
    bool open(void* parentWindow) override;
    void close() override;
    void idle() override;
    // The host's keys in the kit's codes, to the editor (which decides what it takes).
    bool onKeyDown(VstKeyCode& key) override;
    bool onKeyUp(VstKeyCode& key) override;
    bool onWheel(float distance) override;

private:
    Instrument& instrument_;
    AEffGUIEditor* keys_;
    ERect rect_{};
};

} // namespace kuvaro
