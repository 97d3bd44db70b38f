// SPDX-License-Identifier: GPL-2.0-or-later
// What the keyboard view asks of its owner (the editor) when the browser drops something on it: the slot
// operations that fill the user bank, the category being browsed and the size of a sub-category. Called
// on the user-interface thread (CT); a hook left null does nothing (or answers -1 / 0).
#pragma once

namespace kuvaro {

struct KeyboardHooks {
    void* owner = nullptr;
    void (*placeSample)(void* owner, int slot, int category, int subCategory, int sample) = nullptr;
    void (*placeSlotCopy)(void* owner, int slot, int from) = nullptr;
    int (*browseCategory)(void* owner) = nullptr;
    int (*sampleCount)(void* owner, int category, int subCategory) = nullptr;
};

} // namespace kuvaro
