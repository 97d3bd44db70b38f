// SPDX-License-Identifier: GPL-2.0-or-later
#include "toolkit/AEffGUIEditor.h"

#include "platform/TickClock.h"

#include <chrono>
#include <thread>

// Passes the owner's requests on to the frame and copes without one: keys and wheel then count as
// unhandled, drawing does nothing, and waiting and the clock fall back to a thread sleep and the
// tick count. Closing and destruction both delete the frame and null the pointer, so running one
// after the other is harmless.
AEffGUIEditor::~AEffGUIEditor() {
    delete frame;
    frame = nullptr;
}

bool AEffGUIEditor::open(void* parentWindow) {
    systemWindow = parentWindow;
    return true;
}

void AEffGUIEditor::close() {
    delete frame;
    frame = nullptr;
    systemWindow = nullptr;
}

void AEffGUIEditor::idle() {
    // A modal dialog of a step may pump the window's timer: the idle that is running finishes first.
    if (inIdle) {
        return;
    }
    inIdle = true;
    // The flag is cleared before update() runs, so a postUpdate() arriving meanwhile stays set for
    // the next idle.
    if (updateFlag.exchange(false, std::memory_order_acq_rel)) {
        update();
    }
    if (frame) {
        frame->idle();
    }
    inIdle = false;
}

void AEffGUIEditor::update() {
    if (frame) {
        frame->idle();
    }
}

bool AEffGUIEditor::onKeyDown(CKeyCode& key) {
    return frame && frame->onKeyDown(key) == 1;
}

bool AEffGUIEditor::onKeyUp(CKeyCode& key) {
    return frame && frame->onKeyUp(key) == 1;
}

bool AEffGUIEditor::onWheel(float distance) {
    if (!frame) {
        return false;
    }
    CPoint where;
    frame->getMouseLocation(where);
    // The pointer's position is logical, while onWheelEvent gets it in device pixels.
    return frame->onWheelEvent(frame->getScale().toDevice(where), distance);
}

void AEffGUIEditor::draw(const CRect* area) {
    if (!frame) {
        return;
    }
    if (area) {
        // The area is in window pixels.
        frame->drawRect(frame->getScale().toLogicalCover(*area));
    } else {
        frame->redraw();
    }
    frame->present();
}

void AEffGUIEditor::wait(std::uint32_t milliseconds) {
    if (frame) {
        frame->wait(milliseconds);
    } else {
        std::this_thread::sleep_for(std::chrono::milliseconds(milliseconds));
    }
}

std::uint32_t AEffGUIEditor::getTicks() const {
    return frame ? frame->getTicks() : kuvaro::tickCount();
}

void AEffGUIEditor::beginEdit(std::int32_t) {}

void AEffGUIEditor::endEdit(std::int32_t) {}

bool AEffGUIEditor::sizeWindow(int, int) {
    return false;
}
