// SPDX-License-Identifier: GPL-2.0-or-later
#include "editor/controls/KeyButton.h"

#include "toolkit/CBitmap.h"

#include <algorithm>

// Draws one key from a film of three state bands and passes no clicks on. The key's value picks
// the released or pressed half of a band, and its state picks the band. Changing the state or
// column marks the key dirty, and draw then paints it and its overlapping neighbours.
KeyButton::KeyButton(const CRect& size, CControlListener* listener, int tag, CBitmap* film)
    : COnOffButton(size, listener, tag, film), frameHeight(film ? film->getHeight() / 3 : 0) {
    setMouseEnabled(false);
}

void KeyButton::setColumn(int x) {
    column = x;
    setDirty();
}

void KeyButton::setWhiteNeighbours(KeyButton* previous, KeyButton* next) {
    previousWhite = previous;
    nextWhite = next;
}

void KeyButton::setLeftBlack(KeyButton* key) {
    leftBlack = key;
}

void KeyButton::setRightBlack(KeyButton* key) {
    rightBlack = key;
}

void KeyButton::setKeyState(int state) {
    state = std::clamp(state, static_cast<int>(kKeyEmpty), static_cast<int>(kKeyMarked));
    if (state != keyState) {
        keyState = state;
        setDirty();
    }
}

void KeyButton::drawKey(CDrawContext* context) const {
    if (!background) {
        return;
    }
    // With bands 60 high, a pressed key in state 1 is taken from row 60 + 30 = 90.
    const int y = keyState * frameHeight + (isPressed() ? frameHeight / 2 : 0);
    background->drawTransparent(context, size, CPoint(column, y));
}

void KeyButton::draw(CDrawContext* context) {
    drawKey(context);
    // The black keys come last, so they end up above the next white key. Calling drawKey rather
    // than draw keeps this from running on along the neighbour links.
    for (const KeyButton* over : {nextWhite, leftBlack, rightBlack}) {
        if (over && over->isPressed()) {
            over->drawKey(context);
        }
    }
    setDirty(false);
}
