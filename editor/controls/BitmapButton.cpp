// SPDX-License-Identifier: GPL-2.0-or-later
#include "editor/controls/BitmapButton.h"

#include "toolkit/CBitmap.h"
#include "toolkit/CDrawContext.h"

#include <cmath>

// Turns the control's value into a frame of a film and a click into the next value. Drawing and
// clicking both go through currentFrame, so a click continues from the state on show even when the
// value is out of range. The button holds its own reference to the overlay film, taken in
// setOverlay and given back there or in the destructor.
BitmapButton::BitmapButton(const CRect& size, CControlListener* listener, int tag, CBitmap* film,
                           int frameSize, int frameCount, float frameFactor, float divisor, bool vertical)
    : CControl(size, listener, tag, film), vertical(vertical), frameSize(frameSize),
      frameCount(frameCount < 1 ? 1 : frameCount), frameFactor(frameFactor),
      divisor(std::isfinite(divisor) && divisor != 0.0f ? divisor : 1.0f) {}

BitmapButton::~BitmapButton() {
    if (overlay) {
        overlay->forget();
    }
}

void BitmapButton::setBackground(CBitmap* film) {
    if (film == background) {
        return;
    }
    CControl::setBackground(film);
    redraw();
}

void BitmapButton::setFilmOffset(const CPoint& offset) {
    filmOffset = offset;
    setDirty();
}

void BitmapButton::setShown(bool state) {
    if (state == shown) {
        return;
    }
    shown = state;
    setDirty();
    redraw();
}

void BitmapButton::setOverlay(CBitmap* film, float alpha) {
    if (film != overlay) {
        if (film) {
            // The new film is referenced before the old one is released; a film set again skips
            // both, so its count stays balanced.
            film->remember();
        }
        if (overlay) {
            overlay->forget();
        }
        overlay = film;
    }
    overlayAlpha = std::isnan(alpha) ? 0.0f : std::fmin(std::fmax(alpha, 0.0f), 1.0f);
    setDirty();
    redraw();
}

int BitmapButton::currentFrame() const {
    // Clamped before the conversion: a value from a host may be NaN, infinite or far out of range.
    const double frame = std::trunc(static_cast<double>(frameFactor) * static_cast<double>(value));
    // Written as a negated comparison so that NaN, for which every comparison is false, also gives
    // frame 0.
    if (!(frame > 0.0)) {
        return 0;
    }
    return frame >= frameCount - 1 ? frameCount - 1 : static_cast<int>(frame);
}

CPoint BitmapButton::cellOffset(int frame) const {
    const int step = frame * frameSize;
    return vertical ? CPoint(filmOffset.x, filmOffset.y + step) : CPoint(filmOffset.x + step, filmOffset.y);
}

void BitmapButton::draw(CDrawContext* context) {
    setDirty(false);
    if (!shown || !background || !background->isLoaded()) {
        return;
    }
    const CPoint cell = cellOffset(currentFrame());
    // Transparent drawing comes first and returns, so an overlay has no effect in that mode.
    if (transparencyEnabled) {
        background->drawTransparent(context, size, cell);
        return;
    }
    if (!overlay) {
        background->draw(context, size, cell);
        return;
    }
    // Opacity 1 gives 255 and 0.5 gives 127. At 255 the overlay alone is drawn, since it replaces
    // the state's frame.
    const int alpha = static_cast<int>(overlayAlpha * 255.99f);
    if (alpha == 255) {
        overlay->draw(context, size, cell);
        return;
    }
    background->draw(context, size, cell);
    overlay->drawAlphaBlend(context, size, cell, alpha);
}

void BitmapButton::mouse(CDrawContext* context, CPoint&) {
    if (!mouseEnabled || !(context->getMouseButtons() & (kLButton | kRButton))) {
        return;
    }
    // With 3 frames, frameFactor 2 and divisor 2, clicks run 0, 0.5, 1 and back to 0. The
    // constructor keeps frameCount at 1 or more and divisor non-zero, which this line needs.
    const float next = static_cast<float>((currentFrame() + 1) % frameCount) / divisor;
    if (next == value) {
        return;
    }
    // The value is stored before the redraw and the notification, so both see the new state.
    value = next;
    redraw();
    notifyListener(context);
}
