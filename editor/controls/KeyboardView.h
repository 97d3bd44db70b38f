// SPDX-License-Identifier: GPL-2.0-or-later
// The hit area over the keys of the on-screen keyboard. It finds the key under the pointer (the black
// keys, added first and all as tall as the first key, win in the upper band), plays it with a velocity
// from where it was hit (0 at the top, nearly 1 at the bottom), slides from key to key with one key
// sounding at a time, and takes the browser's drops: a sub-category fills the user bank from key 0, a
// sample goes to the key it lands on. Key value changes are told to each key's own listener with the key
// as the control. The keys are the frame's or the editor's; the view only refers to them. All operations
// CT.
#pragma once

#include "editor/controls/KeyboardHooks.h"
#include "toolkit/CControl.h"

class BrowserList;
class KeyButton;

class KeyboardView : public CControl {
public:
    static constexpr int kMaxKeys = 128;

    struct Hit {
        KeyButton* key = nullptr;
        // 0 at the top of the key's band, towards 1 at its bottom.
        float fraction = 0.0f;
    };

    KeyboardView(const CRect& size, CControlListener* listener, int tag);

    void setHooks(const kuvaro::KeyboardHooks& newHooks) { hooks = newHooks; }
    // The lists whose drags the keyboard takes; drags from anywhere else are refused.
    void setDragSources(const BrowserList* contentList, const BrowserList* sampleList);

    // Adds a key to the hit list (false when full or null). The black keys come first.
    bool addKey(KeyButton* key);
    // The key under `where` (frame pixels) and the velocity fraction there; no key outside the view.
    Hit keyAt(const CPoint& where) const;
    // The key of a user-bank slot (by its tag), or null.
    KeyButton* keyOfSlot(int slot) const;
    int getKeyCount() const { return keyCount; }
    int getUpperCount() const { return upperCount; }
    int getUpperHeight() const { return upperHeight; }

    void mouse(CDrawContext* context, CPoint& where) override;
    // DragMessages: 'OVER' answers 1 for what a drop can take, 'DROP' places it.
    std::intptr_t notify(CView* sender, const void* message) override;

private:
    // Sets a key's value, redraws it and tells its listener.
    void play(KeyButton* key, float velocity, CDrawContext* context);
    static bool takes(int kind);
    void dropSubCategory(int subCategory);
    bool dropSample(const CPoint& where, int from);

    int keyCount = 0;
    int upperCount = 0;
    int upperHeight = 0;
    int left[kMaxKeys] = {};
    int right[kMaxKeys] = {};
    KeyButton* key[kMaxKeys] = {};
    const BrowserList* contentList = nullptr;
    const BrowserList* sampleList = nullptr;
    kuvaro::KeyboardHooks hooks;
};
