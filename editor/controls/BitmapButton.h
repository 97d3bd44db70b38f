// SPDX-License-Identifier: GPL-2.0-or-later
// A switch drawn from a film of state frames: the value picks the frame (trunc(frameFactor x value)) and a
// click steps to the next state, so the editor's two-state switches toggle between 0 and 1. An optional
// overlay film can be laid over the state's frame, opaque or blended. All operations CT.
#pragma once

#include "toolkit/CControl.h"

class BitmapButton : public CControl {
public:
    // `film` holds `frameCount` frames of `frameSize` pixels each, stacked vertically (else side by side)
    // from its top-left; a click sets the value to the next state's number / `divisor`. A frame count below
    // 1 counts as 1, a divisor that is 0 or not finite as 1.
    BitmapButton(const CRect& size, CControlListener* listener, int tag, CBitmap* film, int frameSize,
                 int frameCount, float frameFactor, float divisor, bool vertical = true);
    ~BitmapButton() override;

    // A new film redraws the button at once.
    void setBackground(CBitmap* film) override;
    // The button's frames start at this point of the film (the toolkit's background offset).
    void setBackOffset(const CPoint& offset) override { setFilmOffset(offset); }
    void setFilmOffset(const CPoint& offset);
    const CPoint& getFilmOffset() const { return filmOffset; }

    // A hidden button draws nothing (what lies under it shows); redraws on a change.
    virtual void setShown(bool state);
    // A film laid over the state's frame with opacity `alpha` 0..1 (null for none); redraws.
    virtual void setOverlay(CBitmap* film, float alpha);

    bool isShown() const { return shown; }
    CBitmap* getOverlay() const { return overlay; }
    // The state the value shows: trunc(frameFactor x value), within 0 .. frameCount - 1 (NaN shows 0).
    int currentFrame() const;

    void draw(CDrawContext* context) override;
    // The left or the right button steps the value to the next state.
    void mouse(CDrawContext* context, CPoint& where) override;

private:
    // Where the frame `frame` starts in a film laid out like this button's.
    CPoint cellOffset(int frame) const;

    CBitmap* overlay = nullptr;
    CPoint filmOffset;
    bool vertical;
    bool shown = true;
    int frameSize;
    int frameCount;
    float frameFactor;
    float divisor;
    float overlayAlpha = 0.0f;
};
