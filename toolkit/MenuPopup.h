// SPDX-License-Identifier: GPL-2.0-or-later
// The pop-up of a COptionMenu: drawn by the kit, shown through the frame's backend as pop-up pictures, and
// run as a polling loop: the pointer highlights entries and opens sub-menus, a release or click on an entry
// chooses it, a click outside or Escape cancels. CT.
#pragma once

#include "toolkit/CGeometry.h"

class CFrame;
class COptionMenu;

namespace kuvaro {

struct MenuChoice {
    COptionMenu* menu = nullptr; // null when cancelled
    int index = -1;
};

// Opens `menu` below `anchor` (frame pixels) and returns the choice.
MenuChoice runMenuPopup(CFrame& frame, COptionMenu& menu, const CRect& anchor);

// Pop-up geometry, for tests: the height of a text entry and of a separator.
constexpr int kMenuRowHeight = 17;
constexpr int kMenuSeparatorHeight = 7;
constexpr int kMenuBorder = 2;

} // namespace kuvaro
