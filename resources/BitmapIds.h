// SPDX-License-Identifier: GPL-2.0-or-later
// The editor's bitmap resources: ids, sizes and frame layouts (frames stacked vertically unless a film has
// several columns). Constants: any thread.
#pragma once

namespace kuvaro {

enum BitmapId : int {
    kBitmapStartMarker = 128, // 120 frames of 52 × 52, 10 across and 12 down
    kBitmapEndMarker = 129,   // as 128
    kBitmapWhiteKeys = 130,   // 4 key shapes side by side (20 wide) × 3 frames of 72
    kBitmapBlackKeys = 131,   // 3 frames of 40
    kBitmapBackground = 132,  // the window; the lower 185 rows are the lower panel
    kBitmapSwitch = 133,      // off above on, 16 each
    kBitmapGrid32 = 134,      // display backgrounds: 32 divisions (finest) ...
    kBitmapGrid16 = 135,
    kBitmapGrid8 = 136,
    kBitmapGrid4 = 137,
    kBitmapGrid2 = 138,
    kBitmapGrid1 = 139,         // ... 1 division (coarsest)
    kBitmapProcessSwitch = 140, // off above on, 15 each
    kBitmapFaderHandle = 141,   // released handle above pressed handle, 10 each
    kBitmapDragIcon = 142,      // accepted above refused, 15 each
    kBitmapBackSwitch = 143,    // off above on, 13 each
    kBitmapRowIcon = 144,       // plain above playing, 9 each
    kBitmapProgramSwitch = 145, // off above on, 13 each
    kBitmapExpandBar = 146,     // released above pressed, 32 each
    kBitmapActivityLight = 147, // off above on, 24 each
    kBitmapAbout = 148,
};

struct BitmapLayout {
    int id;
    int width;
    int height;
    int frameWidth;
    int frameHeight;
    const char* name;
};

constexpr BitmapLayout kBitmapLayouts[] = {
    {kBitmapStartMarker, 520, 624, 52, 52, "start-marker"},
    {kBitmapEndMarker, 520, 624, 52, 52, "end-marker"},
    {kBitmapWhiteKeys, 80, 216, 20, 72, "white-keys"},
    {kBitmapBlackKeys, 14, 120, 14, 40, "black-keys"},
    {kBitmapBackground, 535, 579, 535, 579, "background"},
    {kBitmapSwitch, 28, 32, 28, 16, "switch"},
    {kBitmapGrid32, 280, 280, 280, 280, "grid-32"},
    {kBitmapGrid16, 280, 280, 280, 280, "grid-16"},
    {kBitmapGrid8, 280, 280, 280, 280, "grid-8"},
    {kBitmapGrid4, 280, 280, 280, 280, "grid-4"},
    {kBitmapGrid2, 280, 280, 280, 280, "grid-2"},
    {kBitmapGrid1, 280, 280, 280, 280, "grid-1"},
    {kBitmapProcessSwitch, 27, 30, 27, 15, "process-switch"},
    {kBitmapFaderHandle, 23, 20, 23, 20, "fader-handle"},
    {kBitmapDragIcon, 15, 30, 15, 15, "drag-icon"},
    {kBitmapBackSwitch, 13, 26, 13, 13, "back-switch"},
    {kBitmapRowIcon, 9, 18, 9, 9, "row-icon"},
    {kBitmapProgramSwitch, 18, 26, 18, 13, "program-switch"},
    {kBitmapExpandBar, 535, 64, 535, 32, "expand-bar"},
    {kBitmapActivityLight, 24, 48, 24, 24, "activity-light"},
    {kBitmapAbout, 397, 322, 397, 322, "about"},
};

constexpr int kBitmapCount = static_cast<int>(sizeof kBitmapLayouts / sizeof kBitmapLayouts[0]);
static_assert(kBitmapCount == 21);

} // namespace kuvaro
