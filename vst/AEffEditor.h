// SPDX-License-Identifier: GPL-2.0-or-later
// The editor side of a plug-in as the dispatcher sees it. The GUI kit's AEffGUIEditor derives from it.
// CT: every operation runs on the host's user-interface thread (the one that opens the editor).
#pragma once

#include "vst/VstTypes.h"

class AudioEffect;

struct VstKeyCode {
    std::int32_t character;
    unsigned char virt;     // virtual key code
    unsigned char modifier; // modifier bits
};

class AEffEditor {
public:
    explicit AEffEditor(AudioEffect* effect) : effect(effect) {}
    virtual ~AEffEditor() = default;
    AEffEditor(const AEffEditor&) = delete;
    AEffEditor& operator=(const AEffEditor&) = delete;

    virtual bool getRect(ERect** rect) {
        *rect = nullptr;
        return false;
    }
    virtual bool open(void* ptr) {
        systemWindow = ptr;
        return false;
    }
    virtual void close() { systemWindow = nullptr; }
    virtual bool isOpen() const { return systemWindow != nullptr; }
    virtual void idle() {}
    virtual bool onKeyDown(VstKeyCode&) { return false; }
    virtual bool onKeyUp(VstKeyCode&) { return false; }
    virtual bool onWheel(float) { return false; }

    AudioEffect* getEffect() const { return effect; }
    void* getSystemWindow() const { return systemWindow; }

protected:
    AudioEffect* effect;
    void* systemWindow = nullptr;
};
