// SPDX-License-Identifier: GPL-2.0-or-later
// One drawing function per bitmap resource.
#pragma once

#include "toolkit/draw/Pixmap.h"

namespace kuvaro::art {

Pixmap drawMarkerFilm(bool start);
Pixmap drawWhiteKeys();
Pixmap drawBlackKeys();
Pixmap drawBackground();
Pixmap drawSwitch();
Pixmap drawGrid(int divisions);
Pixmap drawProcessSwitch();
Pixmap drawFaderHandle();
Pixmap drawDragIcon();
Pixmap drawBackSwitch();
Pixmap drawRowIcon();
Pixmap drawProgramSwitch();
Pixmap drawExpandBar();
Pixmap drawActivityLight();
Pixmap drawAbout();

// The bitmap of a resource id (128..148); an empty picture for any other id.
Pixmap drawArtwork(int id);

} // namespace kuvaro::art
