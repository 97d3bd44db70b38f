// SPDX-License-Identifier: GPL-2.0-or-later
// The editor side of a plug-in as the dispatcher sees it, with the host's key record (effEditKeyDown,
// effEditKeyUp). A plug-in's editor object derives from it.
// CT: every operation runs on the host's user-interface thread (the one that opens the editor).
#pragma once

#include "vst/VstTypes.h"

class AudioEffect;

struct VstKeyCode {
    std::int32_t character;
    unsigned char virt;     // VstVirtualKey, 0 for a character key
    unsigned char modifier; // VstModifierKey bits
};

// The virtual key codes a host sends, as far as a plug-in's editor uses them.
enum class VstVirtualKey : unsigned char {
    back = 1,
    tab = 2,
    clear = 3,
    returnKey = 4,
    pause = 5,
    escape = 6,
    space = 7,
    next = 8,
    end = 9,
    home = 10,
    left = 11,
    up = 12,
    right = 13,
    down = 14,
    pageUp = 15,
    pageDown = 16,
    enter = 19, // the keypad's Enter
    insert = 21,
    deleteKey = 22,
};

enum VstModifierKey : unsigned char {
    kVstModifierShift = 1,
    kVstModifierAlternate = 2,
    kVstModifierCommand = 4, // the Control key on a Mac
    kVstModifierControl = 8, // the Command key on a Mac, Control elsewhere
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
