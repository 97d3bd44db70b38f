// SPDX-License-Identifier: GPL-2.0-or-later
// One key of the on-screen keyboard. It only draws itself: the keyboard view over all keys takes the clicks
// and sets the key's value, the velocity it is pressed with (0 when released). Its film has three bands,
// one per KeyState, each with the released key at its top and the pressed key one key height lower; a
// white key's shape sits at its column of the film. A white key draws its pressed neighbours again over
// itself, so that their overlapping parts stay on top. All operations CT.
#pragma once

#include "toolkit/COnOffButton.h"

enum KeyState : int {
    kKeyEmpty = 0,
    kKeyFilled = 1,
    kKeyMarked = 2,
};

class KeyButton : public COnOffButton {
public:
    // A missing film draws nothing.
    KeyButton(const CRect& size, CControlListener* listener, int tag, CBitmap* film);

    // The x of the key's shape in the film.
    virtual void setColumn(int x);
    // The neighbouring white keys and the black keys that overlap this white key, or null. Links are not
    // owned: unlink a key (set null) before its neighbour goes.
    virtual void setWhiteNeighbours(KeyButton* previous, KeyButton* next);
    virtual void setLeftBlack(KeyButton* key);
    virtual void setRightBlack(KeyButton* key);

    // Empty, filled or marked; values outside are taken as the nearest state.
    void setKeyState(int state);
    int getKeyState() const { return keyState; }
    bool isPressed() const { return value != 0.0f; }
    int getColumn() const { return column; }
    int getFrameHeight() const { return frameHeight; }
    KeyButton* getPreviousWhite() const { return previousWhite; }
    KeyButton* getNextWhite() const { return nextWhite; }
    KeyButton* getLeftBlack() const { return leftBlack; }
    KeyButton* getRightBlack() const { return rightBlack; }

    void draw(CDrawContext* context) override;
    // Clicks belong to the keyboard view.
    void mouse(CDrawContext*, CPoint&) override {}

private:
    // The film's cell for the key's state, without the neighbours.
    void drawKey(CDrawContext* context) const;

    int column = 0;
    KeyButton* leftBlack = nullptr;
    KeyButton* rightBlack = nullptr;
    KeyButton* previousWhite = nullptr;
    KeyButton* nextWhite = nullptr;
    int frameHeight;
    int keyState = kKeyEmpty;
};
