// SPDX-License-Identifier: GPL-2.0-or-later
#include "toolkit/CMovieBitmap.h"

#include "toolkit/CBitmap.h"
#include "toolkit/CDrawContext.h"

#include <algorithm>

// Maps the control's value to one frame of the film and back, with at least one frame assumed even
// if fewer are given.
CMovieBitmap::CMovieBitmap(const CRect& size, CControlListener* listener, int tag, int frameCount,
                           int frameHeight, CBitmap* background, const CPoint& offset)
    : CControl(size, listener, tag, background), frameCount(std::max(frameCount, 1)),
      frameHeight(frameHeight), offset(offset) {}

// A single frame gives 0, which avoids dividing by zero.
float CMovieBitmap::valueOfFrame(int index) const {
    return frameCount > 1 ? static_cast<float>(index) / static_cast<float>(frameCount - 1) : 0.0f;
}

void CMovieBitmap::draw(CDrawContext* context) {
    if (background) {
        const float v = std::clamp(value, 0.0f, 1.0f);
        // With 5 frames of height 40, value 0.3 gives trunc(0.3 × 4 + 0.5) = 1, so drawing starts
        // 40 pixels below the offset.
        const int index =
            std::min(frameCount - 1, static_cast<int>(v * static_cast<float>(frameCount - 1) + 0.5f));
        drawBitmap(context, background, size, CPoint(offset.x, offset.y + index * frameHeight));
    }
    setDirty(false);
}
