// SPDX-License-Identifier: GPL-2.0-or-later
// A gesture: what a view does between a press and the release (a fader or marker drag, a list drag, a held
// key, an open menu). The frame keeps one tracker while the gesture lasts and feeds it the events the
// backend delivers; the tracker calls the view's steps with the pointer in frame pixels and the button and
// modifier bits of each event. Nothing waits for the user: the host's idle runs between any two events.
// All operations CT.
#pragma once

#include "toolkit/CGeometry.h"
#include "toolkit/KitTypes.h"

#include <cstdint>
#include <functional>

class CDrawContext;
class CView;

class MouseTracker {
public:
    using Step = std::function<void(MouseTracker&, CDrawContext*)>;
    struct Steps {
        // At the start (the state at the press) and at every later move or change of buttons or modifiers
        // while a tracked button is held.
        Step moved;
        // The last step: the tracked buttons let go, or the gesture cut short (cancelled(): the window
        // closing, the view removed), so that what the press began (a note, a host gesture) is ended. A
        // gesture without tracked buttons gets it at every release and decides itself when to finish().
        Step released;
        // Every frame idle while the gesture lasts (timed repeats).
        Step idle;
        // A press while the gesture lasts; without it a press only changes the buttons (a moved step).
        Step pressed;
        // A key while the gesture lasts; true when taken.
        std::function<bool(MouseTracker&, const CKeyCode&)> key;
    };

    // `heldButtons` are the buttons whose release ends the gesture; 0 makes a gesture that lasts until
    // finish() (a menu).
    MouseTracker(CView* owner, const CPoint& where, int buttons, std::uint32_t time, int heldButtons,
                 Steps steps);
    ~MouseTracker();
    MouseTracker(const MouseTracker&) = delete;
    MouseTracker& operator=(const MouseTracker&) = delete;

    const CPoint& where() const { return pointer; }
    // CButton bits of the latest event: buttons and modifiers.
    int buttons() const { return bits; }
    bool held(int bit) const { return (bits & bit) != 0; }
    // The pointer moved with the latest event.
    bool moved() const { return pointerMoved; }
    const CPoint& pressPoint() const { return press; }
    int pressButtons() const { return pressBits; }
    // The frame's clock at the press.
    std::uint32_t pressTime() const { return pressTicks; }
    bool cancelled() const { return wasCancelled; }
    CView* owner() const { return view; }
    // Ends the gesture after the current step, without a released step.
    void finish() { done = true; }
    bool finished() const { return done; }

    // Driven by the frame.
    void start(CDrawContext* context);
    void onPress(const CPoint& at, int buttons, CDrawContext* context);
    void onMove(const CPoint& at, int buttons, CDrawContext* context);
    void onRelease(const CPoint& at, int buttons, CDrawContext* context);
    void onIdle(CDrawContext* context);
    bool onKey(const CKeyCode& key);
    void cancel(CDrawContext* context);

private:
    void update(const CPoint& at, int buttons);
    void run(const Step& step, CDrawContext* context);
    void end(CDrawContext* context);

    CView* view;
    int heldButtons;
    Steps steps;
    CPoint press;
    int pressBits;
    std::uint32_t pressTicks;
    CPoint pointer;
    int bits;
    bool pointerMoved = false;
    bool wasCancelled = false;
    bool done = false;
};
