// SPDX-License-Identifier: GPL-2.0-or-later
// The pop-up of a COptionMenu: drawn by the kit, shown through the frame's backend as pop-up pictures, and
// run as the frame's gesture: the pointer highlights entries and opens sub-menus, a release on an entry
// chooses it (the release that ends the opening press, or any click, however short), a press outside every
// pop-up or Escape cancels, and so does a window closing. CT.
#pragma once

#include "toolkit/CGeometry.h"

#include <functional>

class CDrawContext;
class CFrame;
class COptionMenu;

namespace kuvaro {

struct MenuChoice {
    COptionMenu* menu = nullptr; // null when cancelled
    int index = -1;
};

// Opens `menu` below `anchor` (frame pixels) and returns at once; `done` hears the choice (a null menu when
// cancelled) with the event's draw context, after the pop-ups are gone. False when no pop-up opened.
bool openMenuPopup(CFrame& frame, COptionMenu& menu, const CRect& anchor,
                   std::function<void(const MenuChoice&, CDrawContext*)> done);

// Pop-up geometry, for tests: the height of a text entry and of a separator.
constexpr int kMenuRowHeight = 17;
constexpr int kMenuSeparatorHeight = 7;
constexpr int kMenuBorder = 2;

} // namespace kuvaro
