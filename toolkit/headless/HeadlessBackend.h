// SPDX-License-Identifier: GPL-2.0-or-later
// A window backend without a window: what the frame shows lands in a screen picture, and input comes from a
// script of presses, moves, releases (with modifier bits), wheel steps and keys at given times. Each
// processEvents call delivers one scripted event, so an observer sees every step; when the script has run
// dry, buttons still held are released, so no gesture outlasts its script. The clock is virtual: it moves to
// each event's time and by wait(). For tests and for rendering pictures without a display. CT.
#pragma once

#include "toolkit/KitTypes.h"
#include "toolkit/WindowBackend.h"

#include <deque>
#include <functional>
#include <map>

namespace kuvaro {

class HeadlessBackend : public WindowBackend {
public:
    struct Popup {
        Pixmap picture;
        CPoint position;
    };

    explicit HeadlessBackend(const CRect& size);

    // Script steps. `time` 0 means 10 ms after the previous step. `buttons` are CButton bits.
    void press(CPoint where, int buttons = 1, std::uint32_t time = 0);
    void move(CPoint where, std::uint32_t time = 0);
    // Releases the mouse buttons; `modifiers` stay held.
    void release(CPoint where, int modifiers = 0, std::uint32_t time = 0);
    void click(CPoint where, int buttons = 1, std::uint32_t time = 0);
    // Two clicks `interval` milliseconds apart (press to press).
    void doubleClick(CPoint where, int buttons = 1, std::uint32_t time = 0, std::uint32_t interval = 120);
    void wheel(CPoint where, float distance, std::uint32_t time = 0);
    void keyDown(CKeyCode key, std::uint32_t time = 0);
    // keyDown and key-up for each character of `text`.
    void type(const char* text);
    void keyVirtual(unsigned char virt);
    // Frame idle until the script is used up and no button is held.
    void run(CFrame& frame);
    bool scriptEmpty() const { return script.empty(); }
    // Called after each scripted event has been delivered (to look at the picture mid-gesture).
    void setObserver(std::function<void()> callback) { observer = std::move(callback); }

    // What the user would see: the frame as last shown, and the open pop-ups.
    const Pixmap& getScreen() const { return screen; }
    const std::map<int, Popup>& getPopups() const { return popups; }
    int getCursor() const { return cursor; }
    bool hasKeyboardFocus() const { return keyboardFocus; }

    void present(const Pixmap& frameScreen, const CRect& area) override;
    void resize(int width, int height) override;
    void setCursor(int type) override { cursor = type; }
    void processEvents(CFrame& frame) override;
    std::uint32_t ticks() override { return now; }
    void wait(std::uint32_t milliseconds) override { now += milliseconds; }
    std::uint32_t doubleClickTime() override { return 400; }
    void setKeyboardFocus(bool focus) override { keyboardFocus = focus; }
    void showPopup(int id, const Pixmap& picture, CPoint position) override;
    void hidePopup(int id) override { popups.erase(id); }

private:
    struct Event {
        enum Kind { pressed, moved, released, wheeled, keyPressed, keyReleased } kind;
        CPoint where;
        int buttons = 0;
        float distance = 0.0f;
        CKeyCode key{};
        std::uint32_t time = 0;
    };
    void add(Event event, std::uint32_t time);

    std::deque<Event> script;
    std::uint32_t lastScriptTime = 0;
    std::uint32_t now = 0;
    CPoint location;
    int buttons = 0;
    Pixmap screen;
    std::map<int, Popup> popups;
    int cursor = 0;
    bool keyboardFocus = false;
    std::function<void()> observer;
};

// The headless backend of a frame built without a parent window, or null.
HeadlessBackend* headlessBackendOf(CFrame* frame);

} // namespace kuvaro
