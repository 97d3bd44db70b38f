// SPDX-License-Identifier: GPL-2.0-or-later
// The on-screen keyboard as the layout places it: the keyboard view over the white keys and the 24 keys,
// the white keys made first, the black ones added to the view's hit list as they are made, then the white
// keys linked to their neighbours and added. Shared by the editor and the gallery. CT.
#pragma once

#include "toolkit/CGeometry.h"

#include <array>

class BitmapSet;
class CControlListener;
class KeyButton;
class KeyboardView;

namespace kuvaro {

struct LayoutKeyboard {
    KeyboardView* view = nullptr;
    std::array<KeyButton*, 24> keys{};
};

// Made, not attached; `offset` moves every rectangle (the editor's window needs none). Keys take no clicks
// of their own and draw with the films' transparent colour; their listener and the view's is `listener`.
LayoutKeyboard makeLayoutKeyboard(CControlListener* listener, const BitmapSet& bitmaps, CPoint offset = {});

// Drops every key's links to its neighbours, so that any key may be deleted first.
void unlinkKeys(const LayoutKeyboard& keyboard);

} // namespace kuvaro
