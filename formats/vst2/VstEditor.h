// SPDX-License-Identifier: GPL-2.0-or-later
// The instrument's editor as a VST 2 host sees it: the AEffEditor the plug-in object owns, which hands the
// host's editor calls (effEditGetRect, effEditOpen, effEditClose, effEditIdle, keys) to the instrument's
// editor. CT: every operation runs on the host's user-interface thread.
#pragma once

#include "vst/AEffEditor.h"

namespace kuvaro {

class Instrument;

class VstEditor : public AEffEditor {
public:
    VstEditor(AudioEffect* effect, Instrument& instrument) : AEffEditor(effect), instrument_(instrument) {}

    // The window's size now (it grows when the editor expands).
    bool getRect(ERect** rect) override;
    bool open(void* parentWindow) override;
    void close() override;
    void idle() override;
    // The host's keys are refused: the editor's text fields get their keys from the window system.
    bool onKeyDown(VstKeyCode&) override { return false; }
    bool onKeyUp(VstKeyCode&) override { return false; }
    bool onWheel(float distance) override;

private:
    Instrument& instrument_;
    ERect rect_{};
};

} // namespace kuvaro
