// SPDX-License-Identifier: GPL-2.0-or-later
// The Linux backend: the editor is a child window of the host's X11 window, on its own Xlib connection. The
// frame's pixels are put on expose and after redraws; presses, moves, releases, wheel and keys are read in
// processEvents (called from the host's effEditIdle) and delivered in their order, each with the buttons and
// modifiers it left. Pop-ups are override-redirect windows; while one is shown the editor's window grabs the
// pointer and the keyboard, so a click outside and Escape reach the menu. CT: the thread that opened the
// editor.
#pragma once

#include "toolkit/WindowBackend.h"

#include <map>
#include <memory>

namespace kuvaro {

class X11Backend : public WindowBackend {
public:
    // A child of the X11 window `parent` (an XID), or null when no display can be opened.
    static std::unique_ptr<X11Backend> create(void* parent, const CRect& size);
    ~X11Backend() override;

    // The XID of the editor's own window.
    unsigned long windowId() const;
    // How many X errors on editors' own connections were ignored so far (a host window destroyed under an
    // open editor gives some; nothing else should).
    static int ignoredErrors();

    void present(const Pixmap& screen, const CRect& area) override;
    void resize(int width, int height) override;
    void setCursor(int cursor) override;
    void processEvents(CFrame& frame) override;
    std::uint32_t ticks() override;
    void wait(std::uint32_t milliseconds) override;
    std::uint32_t doubleClickTime() override { return 400; }
    void setKeyboardFocus(bool focus) override;
    void showPopup(int id, const Pixmap& picture, CPoint position) override;
    void hidePopup(int id) override;

    struct Connection;

private:
    explicit X11Backend(std::unique_ptr<Connection> connection);
    std::unique_ptr<Connection> x;
};

} // namespace kuvaro
