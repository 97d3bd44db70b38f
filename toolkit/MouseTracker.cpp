// SPDX-License-Identifier: GPL-2.0-or-later
#include "toolkit/MouseTracker.h"

#include "toolkit/AEffGUIEditor.h"
#include "toolkit/CDrawContext.h"
#include "toolkit/CFrame.h"

// Samples the pointer and buttons at construction and hands out that sample on the first next();
// each later call runs idle work before it samples again. Without a frame, next() is false at
// once.
MouseTracker::MouseTracker(CDrawContext* context, int heldButtons)
    : frame(context ? context->getFrame() : nullptr), heldButtons(heldButtons) {
    read();
    press = pointer;
    pressBits = bits;
    // read() compared with the default point, which says nothing about real movement.
    pointerMoved = false;
}

void MouseTracker::read() {
    const CPoint before = pointer;
    if (frame) {
        frame->getMouseLocation(pointer);
        bits = frame->getMouseButtons();
    } else {
        bits = 0;
    }
    pointerMoved = !(pointer == before);
}

bool MouseTracker::next() {
    if (!frame) {
        return false;
    }
    if (started) {
        if (AEffGUIEditor* editor = frame->getEditor()) {
            editor->doIdleStuff();
        } else {
            frame->doIdleStuff();
        }
        read();
    } else {
        started = true;
        pointerMoved = false;
    }
    return (bits & heldButtons) != 0;
}
