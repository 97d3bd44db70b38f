// SPDX-License-Identifier: GPL-2.0-or-later
#include "toolkit/win32/Win32Backend.h"

#include "platform/TickClock.h"
#include "toolkit/AEffGUIEditor.h"
#include "toolkit/CFrame.h"
#include "toolkit/KitTypes.h"

#include <windows.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <mutex>

namespace kuvaro {

namespace {

// The editor's own idle between the host's effEditIdle calls, which some hosts make rarely.
constexpr UINT_PTR kIdleTimer = 1;
// WM_TIMER is only produced when no other message is waiting, so this is the shortest spacing to
// expect, not a steady beat.
constexpr UINT kIdleMilliseconds = 30;
// Sent when a window's resolution changes: to top-level windows, and to child windows after their parent.
constexpr UINT kDpiChanged = 0x02E0;
constexpr UINT kDpiChangedAfterParent = 0x02E3;

// Finds the module that contains this very function. In a DLL, GetModuleHandle(nullptr) would name
// the host's executable instead. The reference count stays unchanged, so the handle needs no
// FreeLibrary and does not keep the library loaded.
HINSTANCE ownModule() {
    HMODULE module = nullptr;
    GetModuleHandleExA(GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS | GET_MODULE_HANDLE_EX_FLAG_UNCHANGED_REFCOUNT,
                       reinterpret_cast<LPCSTR>(&ownModule), &module);
    return module;
}

LRESULT CALLBACK editorProcedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
LRESULT CALLBACK popupProcedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam);

// The two window classes, registered by the first backend and unregistered by the last. Their names carry
// the module's address, so two libraries built from this kit (or two copies of one) never share a class
// whose window procedure may be unloaded.
struct WindowClasses {
    // Guards the count and both names; backends may be made and destroyed on different threads.
    std::mutex lock;
    int users = 0;
    // Empty until the first acquireClasses, which registeredClasses relies on; the names stay
    // filled in after the classes are unregistered.
    char editor[64] = {};
    char popup[64] = {};
};

// Constant-initialised, not a function's static: the guard of one would cost the DLL a thread record of its
// runtime that is never given back when the host unloads the library.
WindowClasses kitClasses;

WindowClasses& windowClasses() {
    return kitClasses;
}

// Counts one more user and registers both classes for the first. On failure the count stays 0 and
// neither class is left behind, so a later call can try again. Each true result must be matched by
// one releaseClasses.
bool acquireClasses() {
    WindowClasses& classes = windowClasses();
    std::lock_guard<std::mutex> hold(classes.lock);
    if (classes.users > 0) {
        ++classes.users;
        return true;
    }
    HINSTANCE module = ownModule();
    std::snprintf(classes.editor, sizeof classes.editor, "KUVARO.Editor.%p", static_cast<void*>(module));
    std::snprintf(classes.popup, sizeof classes.popup, "KUVARO.Popup.%p", static_cast<void*>(module));
    WNDCLASSEXA editor{};
    editor.cbSize = sizeof editor;
    editor.lpfnWndProc = editorProcedure;
    editor.hInstance = module;
    editor.hCursor = LoadCursor(nullptr, IDC_ARROW);
    editor.lpszClassName = classes.editor;
    if (!RegisterClassExA(&editor)) {
        return false;
    }
    // Takes over size, module and cursor from the editor's class; only what differs is set below.
    WNDCLASSEXA popup = editor;
    // Windows may keep the screen contents under such a window and put them back when it closes,
    // which spares the windows beneath a repaint.
    popup.style = CS_SAVEBITS;
    popup.lpfnWndProc = popupProcedure;
    popup.lpszClassName = classes.popup;
    if (!RegisterClassExA(&popup)) {
        UnregisterClassA(classes.editor, module);
        return false;
    }
    classes.users = 1;
    return true;
}

// The last user unregisters. Windows refuses to unregister a class that still has windows, so a
// backend must destroy its own before calling this.
void releaseClasses() {
    WindowClasses& classes = windowClasses();
    std::lock_guard<std::mutex> hold(classes.lock);
    if (classes.users > 0 && --classes.users == 0) {
        HINSTANCE module = ownModule();
        UnregisterClassA(classes.popup, module);
        UnregisterClassA(classes.editor, module);
    }
}

// A picture GDI can blit: a top-down 32-bit DIB section, whose pixels (blue, green, red, unused in memory)
// are the kit's 0xFFRRGGBB words as they stand.
class Picture {
public:
    Picture() = default;
    ~Picture() { release(); }
    // The handles have one owner: a copy would delete the same bitmap and device context twice.
    // swap() is the way to hand them over.
    Picture(const Picture&) = delete;
    Picture& operator=(const Picture&) = delete;

    // Replaces whatever the picture held. The old bitmap goes first, so after a failure the
    // picture is empty, 0 by 0. Sizes below 1 become 1, because a DIB section cannot have an empty
    // side.
    bool make(int width, int height) {
        release();
        BITMAPINFO info{};
        info.bmiHeader.biSize = sizeof info.bmiHeader;
        info.bmiHeader.biWidth = std::max(width, 1);
        // A negative height makes the rows run from top to bottom, so row y starts at bits_ + y ×
        // width_. At 32 bits a pixel, rows need no padding.
        info.bmiHeader.biHeight = -std::max(height, 1);
        info.bmiHeader.biPlanes = 1;
        info.bmiHeader.biBitCount = 32;
        info.bmiHeader.biCompression = BI_RGB;
        void* memory = nullptr;
        bitmap_ = CreateDIBSection(nullptr, &info, DIB_RGB_COLORS, &memory, nullptr, 0);
        if (!bitmap_) {
            return false;
        }
        dc_ = CreateCompatibleDC(nullptr);
        // The bitmap that came with the context is kept, since it has to be selected again before
        // the context is deleted.
        old_ = SelectObject(dc_, bitmap_);
        bits_ = static_cast<std::uint32_t*>(memory);
        width_ = std::max(width, 1);
        height_ = std::max(height, 1);
        // Opaque black until something is copied in.
        std::fill(bits_, bits_ + static_cast<std::size_t>(width_) * static_cast<std::size_t>(height_),
                  0xFF000000u);
        return true;
    }

    // The order matters: GDI does not delete a bitmap that is still selected into a context, so
    // the old one goes back first. All members are reset, so a second call does nothing.
    void release() {
        if (dc_) {
            SelectObject(dc_, old_);
            DeleteDC(dc_);
        }
        if (bitmap_) {
            DeleteObject(bitmap_);
        }
        dc_ = nullptr;
        bitmap_ = nullptr;
        old_ = nullptr;
        bits_ = nullptr;
        width_ = height_ = 0;
    }

    // Copies `area` of `from` to the same place here; the part that lies outside is left out.
    void copy(const Pixmap& from, const CRect& area) {
        // Limited to both pictures, since the row copies below do no checking: an area from 90 to
        // 120 in pictures 100 pixels wide copies columns 90 to 99.
        CRect r = bounded(area);
        r.bound(from.bounds());
        for (int y = r.top; y < r.bottom; ++y) {
            std::copy(from.row(y) + r.left, from.row(y) + r.right,
                      bits_ + static_cast<std::ptrdiff_t>(y) * width_ + r.left);
        }
    }

    // Keeps the top left part that both sizes share. Each side steps by its own width: from 400 to
    // 600 pixels wide, 400 pixels a row are copied, while the source advances by 400 and the
    // destination by 600.
    void copy(const Picture& from) {
        const int w = std::min(width_, from.width_);
        for (int y = 0; y < std::min(height_, from.height_); ++y) {
            std::copy(from.bits_ + static_cast<std::ptrdiff_t>(y) * from.width_,
                      from.bits_ + static_cast<std::ptrdiff_t>(y) * from.width_ + w,
                      bits_ + static_cast<std::ptrdiff_t>(y) * width_);
        }
    }

    // Picture and window share coordinates, so the same corner serves as source and target. An
    // empty picture draws nothing.
    void blit(HDC target, const CRect& area) const {
        const CRect r = bounded(area);
        if (dc_ && !r.isEmpty()) {
            BitBlt(target, r.left, r.top, r.width(), r.height(), dc_, r.left, r.top, SRCCOPY);
        }
    }

    // Draws at once, without waiting for a WM_PAINT.
    void show(HWND window, const CRect& area) const {
        if (HDC target = GetDC(window)) {
            blit(target, area);
            ReleaseDC(window, target);
        }
    }

    // Exchanges handles and sizes only, no pixels; each picture then releases what it received.
    void swap(Picture& other) {
        std::swap(bitmap_, other.bitmap_);
        std::swap(dc_, other.dc_);
        std::swap(old_, other.old_);
        std::swap(bits_, other.bits_);
        std::swap(width_, other.width_);
        std::swap(height_, other.height_);
    }

    int width() const { return width_; }
    int height() const { return height_; }

private:
    CRect bounded(const CRect& area) const {
        CRect r = area;
        r.bound(CRect(0, 0, width_, height_));
        return r;
    }

    HBITMAP bitmap_ = nullptr;
    HDC dc_ = nullptr;
    // The context's first bitmap, put back by release().
    HGDIOBJ old_ = nullptr;
    // Memory that belongs to bitmap_ and goes away with it; never freed by itself.
    std::uint32_t* bits_ = nullptr;
    int width_ = 0;
    int height_ = 0;
};

// CButton bits of a mouse message's key state, with Alt and the Windows keys as they were at the message.
int eventBits(WPARAM state) {
    int bits = 0;
    if (state & MK_LBUTTON) {
        bits |= kLButton;
    }
    if (state & MK_MBUTTON) {
        bits |= kMButton;
    }
    if (state & MK_RBUTTON) {
        bits |= kRButton;
    }
    if (state & MK_SHIFT) {
        bits |= kShift;
    }
    if (state & MK_CONTROL) {
        bits |= kControl;
    }
    // MK_ flags do not cover Alt or the Windows keys. GetKeyState sets the top bit of its short
    // for a held key, hence the test for a negative value.
    if (GetKeyState(VK_MENU) < 0) {
        bits |= kAlt;
    }
    if (GetKeyState(VK_LWIN) < 0 || GetKeyState(VK_RWIN) < 0) {
        bits |= kApple;
    }
    return bits;
}

// Keyboard messages carry no modifier flags, so all four are read from the key state.
unsigned char keyModifiers() {
    unsigned char modifier = 0;
    if (GetKeyState(VK_SHIFT) < 0) {
        modifier |= MODIFIER_SHIFT;
    }
    if (GetKeyState(VK_MENU) < 0) {
        modifier |= MODIFIER_ALTERNATE;
    }
    if (GetKeyState(VK_LWIN) < 0 || GetKeyState(VK_RWIN) < 0) {
        modifier |= MODIFIER_COMMAND;
    }
    if (GetKeyState(VK_CONTROL) < 0) {
        modifier |= MODIFIER_CONTROL;
    }
    return modifier;
}

// The VST 2 code of a key that is not a character; 0 for the others, which come as WM_CHAR.
unsigned char virtualKey(WPARAM key, LPARAM flags) {
    switch (key) {
    case VK_BACK:
        return VKEY_BACK;
    case VK_TAB:
        return VKEY_TAB;
    case VK_RETURN:
        // The keypad's Enter is the extended Return.
        return (flags & (1 << 24)) ? VKEY_ENTER : VKEY_RETURN;
    case VK_ESCAPE:
        return VKEY_ESCAPE;
    case VK_SPACE:
        return VKEY_SPACE;
    case VK_LEFT:
        return VKEY_LEFT;
    case VK_RIGHT:
        return VKEY_RIGHT;
    case VK_UP:
        return VKEY_UP;
    case VK_DOWN:
        return VKEY_DOWN;
    case VK_HOME:
        return VKEY_HOME;
    case VK_END:
        return VKEY_END;
    case VK_PRIOR:
        return VKEY_PAGEUP;
    case VK_NEXT:
        return VKEY_PAGEDOWN;
    case VK_INSERT:
        return VKEY_INSERT;
    case VK_DELETE:
        return VKEY_DELETE;
    // Letters and digits end here, but so do the function keys.
    default:
        return 0;
    }
}

CPoint pointOf(LPARAM lParam) {
    // Signed: with the mouse captured, the pointer may lie left of or above the window.
    return {static_cast<short>(LOWORD(lParam)), static_cast<short>(HIWORD(lParam))};
}

} // namespace

// The state of one editor window, shared by the backend and the window procedures. Its address is
// stored in the window's user data, so it must stay in place from creation until WM_NCDESTROY.
struct Win32Backend::Window {
    // The pop-up's window keeps a pointer to this entry. That works because a std::map does not
    // move its elements when others come or go.
    struct Popup {
        HWND window = nullptr;
        Picture picture;
    };

    // True while this object holds one count of the window classes.
    bool classes = false;
    HWND parent = nullptr;
    // Null before creation and again after WM_NCDESTROY, whoever destroyed the window; the methods
    // check it before use.
    HWND window = nullptr;
    // The picture as last presented. WM_PAINT draws from it alone, so a repaint does not need the
    // frame.
    Picture screen;
    // The open pop-ups by id; not being empty is what counts as an open menu for the mouse
    // capture.
    std::map<int, Popup> popups;
    // Known from the first processEvents on: input that comes before it has no frame to go to.
    CFrame* frame = nullptr;
    bool waitCursor = false;
    // Where the keyboard was before setKeyboardFocus took it; separate from the menu's, as a menu
    // can open while the editor has the keyboard.
    HWND focusBefore = nullptr;
    // The keyboard's window before a menu opened, given back when it closes.
    HWND focusBeforeMenu = nullptr;

    // Also cleans up after a create that failed half way, so each part is checked. DestroyWindow
    // runs WM_NCDESTROY before it returns, and that handler writes to these members, so the
    // windows must go while they still exist. The classes come last, once no window uses them.
    ~Window() {
        for (auto& [id, popup] : popups) {
            if (popup.window) {
                DestroyWindow(popup.window);
            }
        }
        popups.clear();
        // The host may have destroyed its window, and ours with it, already.
        if (window) {
            KillTimer(window, kIdleTimer);
            DestroyWindow(window);
        }
        if (classes) {
            releaseClasses();
        }
    }

    // A held button or an open menu keeps the mouse, so moves and the release outside the window arrive.
    void keepCapture(WPARAM state) {
        // For a release, the state lists the buttons still down: letting go of the left one while
        // the right is held keeps the capture.
        const bool held = (state & (MK_LBUTTON | MK_MBUTTON | MK_RBUTTON)) != 0;
        if (held || !popups.empty()) {
            if (GetCapture() != window) {
                SetCapture(window);
            }
        } else if (GetCapture() == window) {
            ReleaseCapture();
        }
    }

    // The capture is taken before the frame hears of the press, so a handler that pumps messages
    // itself already gets moves from outside the window.
    void pressed(WPARAM state, LPARAM where) {
        keepCapture(state);
        if (frame) {
            frame->onPress(pointOf(where), eventBits(state));
        }
    }

    // The frame comes first here: its handler may open or close a menu, and keepCapture decides by
    // the result.
    void released(WPARAM state, LPARAM where) {
        if (frame) {
            frame->onRelease(pointOf(where), eventBits(state));
        }
        keepCapture(state);
    }

    void moved(WPARAM state, LPARAM where) {
        if (frame) {
            frame->onMove(pointOf(where), eventBits(state));
        }
    }

    // Needs a frame; the window procedure checks for one. A key going down is reported by
    // WM_KEYDOWN if it has a virtual code and by WM_CHAR if it types a character. No character
    // message follows a WM_KEYUP, so there the character is worked out from the key.
    void key(UINT message, WPARAM code, LPARAM flags) {
        CKeyCode key{0, 0, keyModifiers()};
        if (message == WM_CHAR) {
            // Control characters come with their WM_KEYDOWN as virtual keys.
            if (code < 32 || code == 127) {
                return;
            }
            key.character = static_cast<std::int32_t>(code);
        } else {
            key.virt = virtualKey(code, flags);
            if (key.virt == VKEY_SPACE) {
                key.character = ' ';
            }
            if (message == WM_KEYUP && !key.virt) {
                // MapVirtualKey gives letters in upper case and flags dead keys in the top bit,
                // which the mask removes. The A key let go without Shift gives 65, and 32 more
                // makes it 'a'.
                key.character = static_cast<std::int32_t>(
                    MapVirtualKeyA(static_cast<UINT>(code), MAPVK_VK_TO_CHAR) & 0x7FFF);
                if (key.character >= 'A' && key.character <= 'Z' && !(key.modifier & MODIFIER_SHIFT)) {
                    key.character += 'a' - 'A';
                }
            }
            // A character key is left to the WM_CHAR that TranslateMessage makes of it; a function
            // key is not reported at all.
            if (message == WM_KEYDOWN && !key.virt) {
                return;
            }
        }
        if (message == WM_KEYUP) {
            frame->onKeyUp(key);
        } else {
            frame->onKeyDown(key);
        }
    }

    // With an editor, the timer takes the same way as the host's idle call; a frame without one is
    // idled directly.
    void idle() {
        if (!frame) {
            return;
        }
        if (AEffGUIEditor* editor = frame->getEditor()) {
            editor->idle();
        } else {
            frame->idle();
        }
    }

    // Handles what is waiting for this editor's windows and leaves the host's other messages in
    // the queue for its own loop.
    void pump() {
        MSG message;
        const auto drain = [&message](HWND target) {
            // The test for null matters: PeekMessage with a null window would take the messages of
            // every window on the thread, the host's included.
            while (target && PeekMessageA(&message, target, 0, 0, PM_REMOVE)) {
                TranslateMessage(&message);
                DispatchMessageA(&message);
            }
        };
        drain(window);
        for (auto& [id, popup] : popups) {
            drain(popup.window);
        }
    }
};

namespace {

// WM_NCCREATE brings the Window given to CreateWindowEx and stores it as user data. Messages that
// come before it, or after WM_NCDESTROY has cleared it, find null and get the default treatment.
LRESULT CALLBACK editorProcedure(HWND handle, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == WM_NCCREATE) {
        const auto* create = reinterpret_cast<const CREATESTRUCTA*>(lParam);
        SetWindowLongPtrA(handle, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(create->lpCreateParams));
        return DefWindowProcA(handle, message, wParam, lParam);
    }
    auto* self = reinterpret_cast<Win32Backend::Window*>(GetWindowLongPtrA(handle, GWLP_USERDATA));
    if (!self) {
        return DefWindowProcA(handle, message, wParam, lParam);
    }
    switch (message) {
    case WM_ERASEBKGND:
        // Claims the background is erased: WM_PAINT covers every pixel, and erasing first would
        // flicker.
        return 1;
    case WM_PAINT: {
        PAINTSTRUCT paint;
        HDC target = BeginPaint(handle, &paint);
        self->screen.blit(
            target, CRect(paint.rcPaint.left, paint.rcPaint.top, paint.rcPaint.right, paint.rcPaint.bottom));
        EndPaint(handle, &paint);
        return 0;
    }
    // The class is registered without CS_DBLCLKS, so the second press of a double click arrives
    // here as an ordinary press.
    case WM_LBUTTONDOWN:
    case WM_MBUTTONDOWN:
    case WM_RBUTTONDOWN:
        self->pressed(wParam, lParam);
        return 0;
    case WM_LBUTTONUP:
    case WM_MBUTTONUP:
    case WM_RBUTTONUP:
        self->released(wParam, lParam);
        return 0;
    case WM_MOUSEMOVE:
        self->moved(wParam, lParam);
        return 0;
    case WM_MOUSEWHEEL:
        if (self->frame) {
            // Unlike the other mouse messages, the wheel gives its position in screen coordinates.
            POINT where{static_cast<short>(LOWORD(lParam)), static_cast<short>(HIWORD(lParam))};
            ScreenToClient(handle, &where);
            // One notch is 120 units and becomes 1.0; a fine wheel that sends 60 gives 0.5, and
            // turning towards the user is negative.
            self->frame->onWheelEvent({where.x, where.y},
                                      static_cast<float>(GET_WHEEL_DELTA_WPARAM(wParam)) / WHEEL_DELTA);
        }
        return 0;
    case WM_KEYDOWN:
    case WM_KEYUP:
    case WM_CHAR:
        if (self->frame) {
            self->key(message, wParam, lParam);
        }
        return 0;
    case WM_SETCURSOR:
        if (LOWORD(lParam) == HTCLIENT) {
            // Set on each such message, since Windows would otherwise go back to the class's arrow
            // as the mouse moves.
            SetCursor(LoadCursor(nullptr, self->waitCursor ? IDC_WAIT : IDC_ARROW));
            return TRUE;
        }
        break;
    case WM_TIMER:
        if (wParam == kIdleTimer) {
            self->idle();
            return 0;
        }
        break;
    case kDpiChanged:
    case kDpiChangedAfterParent:
        // The window moved to a screen of another resolution: the editor rebuilds at its next idle.
        if (self->frame && self->frame->getEditor()) {
            // WM_DPICHANGED carries the resolution in wParam, where 96 is 100 percent; adding 48
            // rounds to the nearest: 144 gives 150, and 110 gives 115 rather than 114. The message
            // for child windows carries no value, so it is asked for.
            const int percent = message == kDpiChanged ? static_cast<int>((LOWORD(wParam) * 100 + 48) / 96)
                                                       : systemScalePercent(handle);
            self->frame->getEditor()->systemScaleChanged(percent);
        }
        return 0;
    case WM_NCDESTROY:
        // Destroyed by the host with its own window, or by us: either way the handle is gone.
        self->window = nullptr;
        SetWindowLongPtrA(handle, GWLP_USERDATA, 0);
        break;
    default:
        break;
    }
    return DefWindowProcA(handle, message, wParam, lParam);
}

// Here the user data is the Popup entry, not the Window.
LRESULT CALLBACK popupProcedure(HWND handle, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == WM_NCCREATE) {
        const auto* create = reinterpret_cast<const CREATESTRUCTA*>(lParam);
        SetWindowLongPtrA(handle, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(create->lpCreateParams));
        return DefWindowProcA(handle, message, wParam, lParam);
    }
    auto* popup = reinterpret_cast<Win32Backend::Window::Popup*>(GetWindowLongPtrA(handle, GWLP_USERDATA));
    switch (message) {
    case WM_MOUSEACTIVATE:
        // The editor's window has the mouse while a menu is open; the host's window keeps the activation.
        return MA_NOACTIVATE;
    case WM_ERASEBKGND:
        return 1;
    case WM_PAINT: {
        PAINTSTRUCT paint;
        HDC target = BeginPaint(handle, &paint);
        if (popup) {
            popup->picture.blit(target, CRect(paint.rcPaint.left, paint.rcPaint.top, paint.rcPaint.right,
                                              paint.rcPaint.bottom));
        }
        // Runs even without a picture: until the area is validated, Windows would keep sending
        // WM_PAINT.
        EndPaint(handle, &paint);
        return 0;
    }
    case WM_NCDESTROY:
        if (popup) {
            // This also happens without hidePopup, as Windows destroys owned windows together with
            // their owner.
            popup->window = nullptr;
        }
        SetWindowLongPtrA(handle, GWLP_USERDATA, 0);
        break;
    default:
        break;
    }
    return DefWindowProcA(handle, message, wParam, lParam);
}

} // namespace

// Gives null if the parent is no window or any step fails; `w` then goes out of scope, and its
// destructor undoes the steps already taken.
std::unique_ptr<Win32Backend> Win32Backend::create(void* parent, const CRect& size) {
    auto w = std::make_unique<Window>();
    w->parent = static_cast<HWND>(parent);
    if (!IsWindow(w->parent)) {
        return nullptr;
    }
    w->classes = acquireClasses();
    if (!w->classes || !w->screen.make(size.width(), size.height())) {
        return nullptr;
    }
    w->window =
        CreateWindowExA(0, windowClasses().editor, "", WS_CHILD | WS_VISIBLE | WS_CLIPSIBLINGS, 0, 0,
                        w->screen.width(), w->screen.height(), w->parent, nullptr, ownModule(), w.get());
    if (!w->window) {
        return nullptr;
    }
    SetTimer(w->window, kIdleTimer, kIdleMilliseconds, nullptr);
    // Only the pointer moves; the Window stays at the address its window has stored.
    return std::unique_ptr<Win32Backend>(new Win32Backend(std::move(w)));
}

Win32Backend::Win32Backend(std::unique_ptr<Window> window) : w(std::move(window)) {}

// Defined here because unique_ptr can only delete Window where the type is complete.
Win32Backend::~Win32Backend() = default;

void* Win32Backend::windowHandle() const {
    return w->window;
}

// How many of the two classes Windows knows at the moment, 0 to 2, whatever the number of users.
int Win32Backend::registeredClasses() {
    WindowClasses& classes = windowClasses();
    std::lock_guard<std::mutex> hold(classes.lock);
    if (classes.editor[0] == 0) {
        return 0;
    }
    HINSTANCE module = ownModule();
    WNDCLASSEXA info{};
    info.cbSize = sizeof info;
    return (GetClassInfoExA(module, classes.editor, &info) ? 1 : 0) +
           (GetClassInfoExA(module, classes.popup, &info) ? 1 : 0);
}

// Updates the kept picture first, so that a later WM_PAINT shows the same as what is drawn now.
// Does nothing once the window is gone.
void Win32Backend::present(const Pixmap& screen, const CRect& area) {
    if (!w->window) {
        return;
    }
    w->screen.copy(screen, area);
    w->screen.show(w->window, area);
}

// The new picture is complete before it replaces the old, so a failure leaves picture and window
// as they were. After the swap `grown` holds the old bitmap and releases it on return.
void Win32Backend::resize(int width, int height) {
    Picture grown;
    if (!grown.make(width, height)) {
        return;
    }
    grown.copy(w->screen);
    w->screen.swap(grown);
    if (w->window) {
        SetWindowPos(w->window, nullptr, 0, 0, w->screen.width(), w->screen.height(),
                     SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
    }
}

void Win32Backend::setCursor(int cursor) {
    w->waitCursor = cursor == kCursorWait;
    POINT where;
    // The loading that asks for the wait cursor runs without pumping messages: set it now, not on the next
    // WM_SETCURSOR.
    if (w->window && GetCursorPos(&where) && WindowFromPoint(where) == w->window) {
        SetCursor(LoadCursor(nullptr, w->waitCursor ? IDC_WAIT : IDC_ARROW));
    }
}

// The window can outlive the frame, and its messages would go on using this pointer. With null
// they are dropped until the next processEvents.
void Win32Backend::frameGone() {
    w->frame = nullptr;
}

void Win32Backend::processEvents(CFrame& frame) {
    // Set before pumping, so the messages dispatched now already reach the frame.
    w->frame = &frame;
    w->pump();
}

std::uint32_t Win32Backend::ticks() {
    return tickCount();
}

void Win32Backend::wait(std::uint32_t milliseconds) {
    // GDI collects drawing calls; without the flush, what was just presented might not be seen
    // until after the sleep.
    GdiFlush();
    Sleep(milliseconds);
}

std::uint32_t Win32Backend::doubleClickTime() {
    return GetDoubleClickTime();
}

void Win32Backend::setKeyboardFocus(bool focus) {
    if (!w->window) {
        return;
    }
    if (focus) {
        HWND before = SetFocus(w->window);
        // Asking twice must not record the editor itself as the window to go back to.
        if (before != w->window) {
            w->focusBefore = before;
        }
    } else {
        // Only given back if the editor still has it: the user may have clicked into another
        // window since. Without a remembered window that still exists, the parent gets it.
        if (GetFocus() == w->window) {
            SetFocus(w->focusBefore && IsWindow(w->focusBefore) ? w->focusBefore : w->parent);
        }
        w->focusBefore = nullptr;
    }
}

void Win32Backend::showPopup(int id, const Pixmap& picture, CPoint position) {
    if (!w->window) {
        return;
    }
    POINT where{position.x, position.y};
    ClientToScreen(w->window, &where);
    // Makes an entry for a new id; an id already open keeps its window and gets the new picture
    // and position.
    Window::Popup& popup = w->popups[id];
    if (!popup.picture.make(picture.width(), picture.height())) {
        return;
    }
    popup.picture.copy(picture, picture.bounds());
    const int width = popup.picture.width();
    const int height = popup.picture.height();
    if (!popup.window) {
        // Owned by the host's top-level window, so it stays above it; never activated, so the host keeps the
        // keyboard and its title bar.
        popup.window = CreateWindowExA(WS_EX_TOOLWINDOW | WS_EX_TOPMOST | WS_EX_NOACTIVATE,
                                       windowClasses().popup, "", WS_POPUP, where.x, where.y, width, height,
                                       GetAncestor(w->window, GA_ROOT), nullptr, ownModule(), &popup);
        if (!popup.window) {
            // An entry left behind would count as an open menu and hold the mouse capture.
            w->popups.erase(id);
            return;
        }
        ShowWindow(popup.window, SW_SHOWNOACTIVATE);
        // Only the first pop-up takes mouse and keyboard; a further one opened beside it must not
        // overwrite the remembered window.
        if (w->popups.size() == 1) {
            // The menu hears a click anywhere and Escape: the mouse and the keyboard come to the editor.
            SetCapture(w->window);
            HWND before = SetFocus(w->window);
            w->focusBeforeMenu = before != w->window ? before : nullptr;
        }
    } else {
        SetWindowPos(popup.window, HWND_TOPMOST, where.x, where.y, width, height,
                     SWP_NOACTIVATE | SWP_SHOWWINDOW);
    }
    popup.picture.show(popup.window, CRect(0, 0, width, height));
}

void Win32Backend::hidePopup(int id) {
    auto found = w->popups.find(id);
    if (found == w->popups.end()) {
        return;
    }
    if (found->second.window) {
        // Before the erase, because WM_NCDESTROY still writes to the entry.
        DestroyWindow(found->second.window);
    }
    w->popups.erase(found);
    if (w->popups.empty() && w->window) {
        // With a button still down the capture stays, so its release arrives even from outside;
        // released() then lets go of the mouse.
        if (GetCapture() == w->window &&
            !(GetKeyState(VK_LBUTTON) < 0 || GetKeyState(VK_RBUTTON) < 0 || GetKeyState(VK_MBUTTON) < 0)) {
            ReleaseCapture();
        }
        // If the keyboard has moved elsewhere in the meantime, it is left there.
        if (GetFocus() == w->window && w->focusBeforeMenu && IsWindow(w->focusBeforeMenu)) {
            SetFocus(w->focusBeforeMenu);
        }
        w->focusBeforeMenu = nullptr;
    }
}

} // namespace kuvaro
