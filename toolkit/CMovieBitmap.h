// SPDX-License-Identifier: GPL-2.0-or-later
// A film of frames stacked vertically, showing frame trunc(value × (count − 1) + 0.5). CT.
#pragma once

#include "toolkit/CControl.h"

class CMovieBitmap : public CControl {
public:
    CMovieBitmap(const CRect& size, CControlListener* listener, int tag, int frameCount, int frameHeight,
                 CBitmap* background, const CPoint& offset = {});

    void draw(CDrawContext* context) override;
    int getFrameCount() const { return frameCount; }
    // The value that shows frame `index`.
    float valueOfFrame(int index) const;

private:
    int frameCount;
    int frameHeight;
    CPoint offset;
};
