// SPDX-License-Identifier: GPL-2.0-or-later
#include "toolkit/headless/HeadlessBackend.h"

#include "toolkit/CFrame.h"
#include "toolkit/KitTypes.h"
#include "toolkit/draw/Raster.h"

namespace kuvaro {

// Plays scripted input into a CFrame and keeps the pictures it shows, with no window and no real
// clock. The input methods only append events to `script`; nothing reaches the frame until
// processEvents takes one off the front, moves `now` forward and calls the matching handler. run()
// repeats the frame's idle until the script is empty and no mouse button is down. Button state and
// pointer position carry over between events, so a move reports the buttons of the latest press or
// release.
HeadlessBackend::HeadlessBackend(const CRect& size) : screen(size.width(), size.height()) {}

// With time 0 a step lands 10 ms after the last one added: on a new backend the first is at 10,
// the next at 20.
void HeadlessBackend::add(Event event, std::uint32_t time) {
    event.time = time ? time : lastScriptTime + 10;
    lastScriptTime = event.time;
    script.push_back(event);
}

void HeadlessBackend::press(CPoint where, int pressButtons, std::uint32_t time) {
    add({Event::pressed, where, pressButtons}, time);
}

void HeadlessBackend::move(CPoint where, std::uint32_t time) {
    add({Event::moved, where, 0}, time);
}

void HeadlessBackend::release(CPoint where, int modifiers, std::uint32_t time) {
    add({Event::released, where, modifiers & ~kMouseButtonBits}, time);
}

void HeadlessBackend::click(CPoint where, int clickButtons, std::uint32_t time) {
    press(where, clickButtons, time);
    release(where, clickButtons & ~kMouseButtonBits);
}

void HeadlessBackend::doubleClick(CPoint where, int clickButtons, std::uint32_t time,
                                  std::uint32_t interval) {
    click(where, clickButtons, time);
    // The first press at T puts its release at T + 10, so lastScriptTime - 10 is T again and this
    // press comes at T + interval.
    click(where, clickButtons, lastScriptTime - 10 + interval);
}

void HeadlessBackend::wheel(CPoint where, float distance, std::uint32_t time) {
    Event e{Event::wheeled, where, 0};
    e.distance = distance;
    add(e, time);
}

void HeadlessBackend::keyDown(CKeyCode key, std::uint32_t time) {
    Event e{Event::keyPressed, location, 0};
    e.key = key;
    add(e, time);
    e.kind = Event::keyReleased;
    add(e, 0);
}

void HeadlessBackend::type(const char* text) {
    for (const char* c = text; c && *c; ++c) {
        keyDown(CKeyCode{static_cast<unsigned char>(*c), 0, 0});
    }
}

void HeadlessBackend::keyVirtual(unsigned char virt) {
    keyDown(CKeyCode{0, virt, 0});
}

void HeadlessBackend::run(CFrame& frame) {
    do {
        frame.idle();
    } while (!script.empty() || (buttons & kMouseButtonBits));
}

void HeadlessBackend::present(const Pixmap& frameScreen, const CRect& area) {
    if (screen.width() != frameScreen.width() || screen.height() != frameScreen.height()) {
        screen.resize(frameScreen.width(), frameScreen.height());
    }
    blit(screen, area, area, frameScreen, area.topLeft(), BlitMode::copy);
}

void HeadlessBackend::resize(int width, int height) {
    screen.resize(width, height);
}

void HeadlessBackend::showPopup(int id, const Pixmap& picture, CPoint position) {
    popups[id] = Popup{picture, position};
}

void HeadlessBackend::processEvents(CFrame& frame) {
    if (script.empty()) {
        // Buttons still down at the end of a script are let go, so no gesture outlasts it.
        if (buttons & kMouseButtonBits) {
            buttons &= ~kMouseButtonBits;
            frame.onRelease(location, buttons);
        }
        return;
    }
    Event e = script.front();
    // Taken off before delivery, so a handler that calls processEvents itself gets the next event
    // and not this one again.
    script.pop_front();
    // A step timed earlier than the clock, which wait() may have moved on, does not turn it back.
    now = std::max(now, e.time);
    switch (e.kind) {
    case Event::pressed:
        location = e.where;
        buttons = e.buttons;
        frame.onPress(e.where, buttons);
        break;
    case Event::moved:
        location = e.where;
        frame.onMove(e.where, buttons);
        break;
    case Event::released:
        location = e.where;
        buttons = e.buttons;
        frame.onRelease(e.where, buttons);
        break;
    case Event::wheeled:
        location = e.where;
        frame.onWheelEvent(e.where, e.distance);
        break;
    case Event::keyPressed:
        frame.onKeyDown(e.key);
        break;
    case Event::keyReleased:
        frame.onKeyUp(e.key);
        break;
    }
    if (observer) {
        observer();
    }
}

HeadlessBackend* headlessBackendOf(CFrame* frame) {
    // The cast gives null for any other kind of backend.
    return frame ? dynamic_cast<HeadlessBackend*>(frame->getBackend()) : nullptr;
}

} // namespace kuvaro
