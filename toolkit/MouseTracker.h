// SPDX-License-Identifier: GPL-2.0-or-later
// The kit's one mouse loop. A view that follows the pointer after a press (a fader, a marker, a scroll bar,
// a list drag, the keys) polls through a tracker: each poll gives the pointer in frame pixels and the
// button and modifier bits; between polls the editor's idle work runs, so pending input is read and paints
// are shown; the loop ends when none of the tracked buttons is held any more. All operations CT.
#pragma once

#include "toolkit/CGeometry.h"
#include "toolkit/KitTypes.h"

class CDrawContext;
class CFrame;

class MouseTracker {
public:
    // Starts at the press that `context` reports; `heldButtons` are the buttons whose release ends the loop.
    explicit MouseTracker(CDrawContext* context, int heldButtons = kLButton);

    // The next poll: false once no tracked button is held (where() and buttons() then give the release).
    // The first call reports the state at the press without idle work before it.
    bool next();

    const CPoint& where() const { return pointer; }
    // CButton bits of this poll: buttons and modifiers.
    int buttons() const { return bits; }
    bool held(int bit) const { return (bits & bit) != 0; }
    // The pointer moved since the previous poll.
    bool moved() const { return pointerMoved; }
    const CPoint& pressPoint() const { return press; }
    int pressButtons() const { return pressBits; }

private:
    void read();

    CFrame* frame;
    int heldButtons;
    CPoint press;
    int pressBits = 0;
    CPoint pointer;
    int bits = 0;
    bool pointerMoved = false;
    bool started = false;
};
