// SPDX-License-Identifier: GPL-2.0-or-later
#include "toolkit/MouseTracker.h"

#include "toolkit/CView.h"

// Turns the frame's events into calls of a gesture's steps. The pointer handlers store position
// and buttons through update() first, so a step reads the current event from the getters, and
// run() drops steps once done is set. With tracked buttons the gesture ends when none of them is
// down; without, each release runs the released step until finish() or cancel(). The owner is
// referenced from construction to destruction.
MouseTracker::MouseTracker(CView* owner, const CPoint& where, int buttons, std::uint32_t time, int held,
                           Steps gestureSteps)
    : view(owner), heldButtons(held), steps(std::move(gestureSteps)), press(where), pressBits(buttons),
      pressTicks(time), pointer(where), bits(buttons) {
    if (view) {
        view->remember();
    }
}

MouseTracker::~MouseTracker() {
    if (view) {
        view->forget();
    }
}

void MouseTracker::update(const CPoint& at, int buttons) {
    pointerMoved = !(at == pointer);
    pointer = at;
    bits = buttons;
}

void MouseTracker::run(const Step& step, CDrawContext* context) {
    if (step && !done) {
        step(*this, context);
    }
}

void MouseTracker::end(CDrawContext* context) {
    run(steps.released, context);
    // Set after the step, since run() would otherwise skip it.
    done = true;
}

void MouseTracker::start(CDrawContext* context) {
    pointerMoved = false;
    // The button may already be up when the gesture starts; then only the released step runs.
    if (heldButtons && !(bits & heldButtons)) {
        end(context);
        return;
    }
    run(steps.moved, context);
}

void MouseTracker::onPress(const CPoint& at, int buttons, CDrawContext* context) {
    update(at, buttons);
    run(steps.pressed ? steps.pressed : steps.moved, context);
}

void MouseTracker::onMove(const CPoint& at, int buttons, CDrawContext* context) {
    update(at, buttons);
    run(steps.moved, context);
}

void MouseTracker::onRelease(const CPoint& at, int buttons, CDrawContext* context) {
    update(at, buttons);
    if (heldButtons && !(bits & heldButtons)) {
        end(context);
    } else if (heldButtons) {
        run(steps.moved, context);
    } else {
        run(steps.released, context);
    }
}

void MouseTracker::onIdle(CDrawContext* context) {
    run(steps.idle, context);
}

bool MouseTracker::onKey(const CKeyCode& key) {
    return steps.key && !done ? steps.key(*this, key) : false;
}

void MouseTracker::cancel(CDrawContext* context) {
    wasCancelled = true;
    // The released step then sees no button held, while modifier bits stay.
    bits &= ~kMouseButtonBits;
    pointerMoved = false;
    end(context);
}
