// SPDX-License-Identifier: GPL-2.0-or-later
// One drawing function per bitmap resource, each at a given scale: the shapes and text are drawn at that
// size, not enlarged from the 100 % picture.
#pragma once

#include "toolkit/draw/DrawScale.h"
#include "toolkit/draw/Pixmap.h"

namespace kuvaro::art {

Pixmap drawMarkerFilm(bool start, DrawScale scale);
Pixmap drawWhiteKeys(DrawScale scale);
Pixmap drawBlackKeys(DrawScale scale);
Pixmap drawBackground(DrawScale scale);
Pixmap drawSwitch(DrawScale scale);
Pixmap drawGrid(int divisions, DrawScale scale);
Pixmap drawProcessSwitch(DrawScale scale);
Pixmap drawFaderHandle(DrawScale scale);
Pixmap drawDragIcon(DrawScale scale);
Pixmap drawBackSwitch(DrawScale scale);
Pixmap drawRowIcon(DrawScale scale);
Pixmap drawProgramSwitch(DrawScale scale);
Pixmap drawExpandBar(DrawScale scale);
Pixmap drawActivityLight(DrawScale scale);
Pixmap drawAbout(DrawScale scale);

// The bitmap of a resource id (128..148) at `scale`; an empty picture for any other id.
Pixmap drawArtwork(int id, DrawScale scale);

} // namespace kuvaro::art
