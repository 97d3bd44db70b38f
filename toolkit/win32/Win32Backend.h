// SPDX-License-Identifier: GPL-2.0-or-later
// The Windows backend: the editor is a child window of the host's HWND. The frame's pixels are copied into a
// device-independent bitmap of the window's size and blitted with GDI after redraws and on WM_PAINT. Input
// reaches the window procedure through the host's message loop (or ours in processEvents) and goes to the
// frame at once as press, move, release, wheel and key events with the key state of each message; a button
// held down or an open menu captures the mouse, so a gesture follows the pointer outside the window and a
// menu hears a click anywhere. Pop-ups are top-level windows that never take the activation. A timer runs
// the editor's idle between the host's effEditIdle calls, gestures or not.
// The window classes exist while a backend does: the last one destroyed unregisters them, so nothing is
// left behind when the host unloads the library. CT: the host's user-interface thread.
#pragma once

#include "toolkit/WindowBackend.h"

#include <map>
#include <memory>

namespace kuvaro {

class Win32Backend : public WindowBackend {
public:
    // A child of the window `parent` (an HWND), or null when it is not a window.
    static std::unique_ptr<Win32Backend> create(void* parent, const CRect& size);
    ~Win32Backend() override;

    // The editor's own window (an HWND); null once the host destroyed it.
    void* windowHandle() const;
    // How many of the kit's window classes are registered in this process now (0 without a backend).
    static int registeredClasses();

    void present(const Pixmap& screen, const CRect& area) override;
    void resize(int width, int height) override;
    void setCursor(int cursor) override;
    void processEvents(CFrame& frame) override;
    std::uint32_t ticks() override;
    void wait(std::uint32_t milliseconds) override;
    std::uint32_t doubleClickTime() override;
    void setKeyboardFocus(bool focus) override;
    void showPopup(int id, const Pixmap& picture, CPoint position) override;
    void hidePopup(int id) override;
    void frameGone() override;

    struct Window;

private:
    explicit Win32Backend(std::unique_ptr<Window> window);
    std::unique_ptr<Window> w;
};

} // namespace kuvaro
