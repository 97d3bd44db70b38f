// SPDX-License-Identifier: GPL-2.0-or-later
#include "toolkit/x11/X11Backend.h"

#include "platform/TickClock.h"
#include "toolkit/CFrame.h"
#include "toolkit/KitTypes.h"

#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/cursorfont.h>
#include <X11/keysym.h>

#include <chrono>
#include <cstdint>
#include <mutex>
#include <set>
#include <thread>
#include <vector>

namespace kuvaro {

namespace {

// Errors on the editor's own connections (a window the host destroyed first) are ignored; any other
// connection's go to the handler that was there before, so the host keeps its own error handling.
struct ErrorFilter {
    // Guards the fields below, since editors may open, close or raise errors on different threads.
    std::mutex lock;
    std::set<Display*> ours;
    // Set only while ours is installed; null otherwise, which filterErrors checks before calling
    // it.
    XErrorHandler previous = nullptr;
    bool installed = false;
    int ignored = 0;
};

ErrorFilter& errorFilter() {
    static ErrorFilter filter;
    return filter;
}

// Xlib calls this for errors on any connection in the process, so the display decides who handles
// it. The previous handler is copied under the lock but called after its release: a handler that
// came back into this filter would otherwise wait on a lock its own thread holds.
int filterErrors(Display* display, XErrorEvent* error) {
    ErrorFilter& filter = errorFilter();
    XErrorHandler previous = nullptr;
    {
        std::lock_guard<std::mutex> hold(filter.lock);
        if (filter.ours.count(display)) {
            ++filter.ignored;
            return 0;
        }
        previous = filter.previous;
    }
    return previous ? previous(display, error) : 0;
}

// The first display watched installs filterErrors and the last one removed takes it out, so
// several open editors share one installation. A display has to be added before its first request
// that may fail and stay in the set until it is closed.
void watchErrors(Display* display, bool watch) {
    ErrorFilter& filter = errorFilter();
    std::lock_guard<std::mutex> hold(filter.lock);
    if (watch) {
        filter.ours.insert(display);
        if (!filter.installed) {
            filter.previous = XSetErrorHandler(filterErrors);
            filter.installed = true;
        }
    } else {
        filter.ours.erase(display);
        // With the last editor closed, give the handler back (the library may be unloaded next), unless
        // someone has replaced ours since.
        if (filter.ours.empty() && filter.installed) {
            // XSetErrorHandler is the way to learn which handler is current, so the old one is set
            // first and the returned one compared. If that was not ours, it is put straight back.
            XErrorHandler current = XSetErrorHandler(filter.previous);
            if (current != filterErrors) {
                XSetErrorHandler(current);
            }
            filter.installed = false;
            filter.previous = nullptr;
        }
    }
}

// Mod1 counts as Alt and Mod4 as kApple. Shift and Control held together give kShift | kControl;
// buttonBits adds the mouse buttons to this.
int modifierBits(unsigned int state) {
    int bits = 0;
    if (state & ShiftMask) {
        bits |= kShift;
    }
    if (state & ControlMask) {
        bits |= kControl;
    }
    if (state & Mod1Mask) {
        bits |= kAlt;
    }
    if (state & Mod4Mask) {
        bits |= kApple;
    }
    return bits;
}

// Named keys fill virt and leave character 0, except space, which sets both. Other keys carry the
// first byte XLookupString produced. A key that gives no text, such as Shift alone, leaves both at
// 0 and is still returned with its modifiers.
CKeyCode translateKey(XKeyEvent& event) {
    char text[8] = {};
    KeySym sym = 0;
    const int length = XLookupString(&event, text, sizeof text, &sym, nullptr);
    CKeyCode key{0, 0, 0};
    switch (sym) {
    case XK_BackSpace:
        key.virt = VKEY_BACK;
        break;
    case XK_Tab:
        key.virt = VKEY_TAB;
        break;
    case XK_Return:
        key.virt = VKEY_RETURN;
        break;
    case XK_KP_Enter:
        key.virt = VKEY_ENTER;
        break;
    case XK_Escape:
        key.virt = VKEY_ESCAPE;
        break;
    case XK_space:
        key.virt = VKEY_SPACE;
        key.character = ' ';
        break;
    case XK_Left:
    case XK_KP_Left:
        key.virt = VKEY_LEFT;
        break;
    case XK_Right:
    case XK_KP_Right:
        key.virt = VKEY_RIGHT;
        break;
    case XK_Up:
    case XK_KP_Up:
        key.virt = VKEY_UP;
        break;
    case XK_Down:
    case XK_KP_Down:
        key.virt = VKEY_DOWN;
        break;
    case XK_Home:
    case XK_KP_Home:
        key.virt = VKEY_HOME;
        break;
    case XK_End:
    case XK_KP_End:
        key.virt = VKEY_END;
        break;
    case XK_Page_Up:
        key.virt = VKEY_PAGEUP;
        break;
    case XK_Page_Down:
        key.virt = VKEY_PAGEDOWN;
        break;
    case XK_Insert:
        key.virt = VKEY_INSERT;
        break;
    case XK_Delete:
    case XK_KP_Delete:
        key.virt = VKEY_DELETE;
        break;
    default:
        if (length > 0) {
            // XLookupString writes Latin-1 without a terminating null, so length decides whether
            // there is text. The cast keeps codes above 127 positive: 0xE9 becomes 233, not -23
            // where char is signed.
            key.character = static_cast<unsigned char>(text[0]);
        }
        break;
    }
    // CKeyCode has its own modifier flags, apart from the mouse bits that modifierBits gives.
    if (event.state & ShiftMask) {
        key.modifier |= MODIFIER_SHIFT;
    }
    if (event.state & Mod1Mask) {
        key.modifier |= MODIFIER_ALTERNATE;
    }
    if (event.state & Mod4Mask) {
        key.modifier |= MODIFIER_COMMAND;
    }
    if (event.state & ControlMask) {
        key.modifier |= MODIFIER_CONTROL;
    }
    return key;
}

} // namespace

// Owns the display connection and what was created on it. Its destructor also cleans up after a
// create that gave up halfway, so members that were not reached must still hold their null or 0.
struct X11Backend::Connection {
    struct Popup {
        Window window = 0;
        // A copy kept for as long as the pop-up is shown, because processEvents paints from it
        // again on each Expose.
        Pixmap picture;
    };

    Display* display = nullptr;
    Window parent = 0;
    Window window = 0;
    GC gc = nullptr;
    // Visual and depth are read back from the created window, which inherits them from the host's;
    // put builds its images to match.
    Visual* visual = nullptr;
    int depth = 0;
    Cursor waitCursor = 0;
    std::map<int, Popup> popups;
    // Pixel buffer that put reuses between calls, so that repeated redraws need not allocate each
    // time.
    std::vector<std::uint32_t> converted;
    // True while the pointer grab is held for open pop-ups. A failed grab leaves it false, so the
    // next showPopup tries again.
    bool grabbed = false;

    // A null display means XOpenDisplay failed and the connection was never watched. Otherwise the
    // order matters: XSync waits until the server has answered the destroy requests, and the
    // display leaves the filter only after it is closed. Unwatched earlier, late errors would
    // reach the host's handler.
    ~Connection() {
        if (!display) {
            return;
        }
        // The host may have destroyed its window (and so ours) already: the error filter ignores what
        // that causes here.
        for (auto& [id, popup] : popups) {
            // Pop-ups are children of the root window, so destroying the editor's window would not
            // take them along.
            XDestroyWindow(display, popup.window);
        }
        if (waitCursor) {
            XFreeCursor(display, waitCursor);
        }
        if (gc) {
            XFreeGC(display, gc);
        }
        if (window) {
            XDestroyWindow(display, window);
        }
        XSync(display, False);
        XCloseDisplay(display);
        watchErrors(display, false);
    }

    // Puts `area` of `picture` into `target` at the same place.
    void put(Drawable target, const Pixmap& picture, const CRect& area) {
        // Clipping to the picture keeps the row reads below inside its pixels and gives
        // XCreateImage a size above zero.
        CRect r = area;
        r.bound(picture.bounds());
        if (r.isEmpty()) {
            return;
        }
        // With these masks a pixel of the picture already has the layout the window wants, so
        // whole rows can be copied. Other visuals go through the channel conversion pixel by
        // pixel.
        const bool direct = depth >= 24 && visual->red_mask == 0xFF0000 && visual->green_mask == 0xFF00 &&
                            visual->blue_mask == 0xFF;
        XImage* image =
            XCreateImage(display, visual, static_cast<unsigned>(depth), ZPixmap, 0, nullptr,
                         static_cast<unsigned>(r.width()), static_cast<unsigned>(r.height()), 32, 0);
        if (!image) {
            return;
        }
        // Counts 32-bit words per row, with one extra for a row length that is not a multiple of
        // four. At 16 bits per pixel, 100 pixels take 200 bytes, giving 200 / 4 + 1 = 51 words.
        converted.resize(static_cast<std::size_t>(image->bytes_per_line / 4 + 1) * r.height());
        image->data = reinterpret_cast<char*>(converted.data());
        for (int y = 0; y < r.height(); ++y) {
            const std::uint32_t* from = picture.row(r.top + y) + r.left;
            if (direct && image->bits_per_pixel == 32) {
                auto* to = reinterpret_cast<std::uint32_t*>(image->data + static_cast<std::ptrdiff_t>(y) *
                                                                              image->bytes_per_line);
                std::copy(from, from + r.width(), to);
            } else {
                for (int x = 0; x < r.width(); ++x) {
                    const std::uint32_t p = from[x];
                    unsigned long pixel = 0;
                    // Fits an 8-bit value to a channel mask by finding the mask's lowest bit and
                    // its width. For mask 0xF800 the shift is 11 and the width 5, so 0xFF becomes
                    // 0xFF >> 3 = 31, and 31 << 11 is 0xF800. An empty mask has to return first,
                    // or the search for its lowest bit would never end.
                    const auto channel = [](unsigned long mask, unsigned value) {
                        if (!mask) {
                            return 0ul;
                        }
                        int shift = 0;
                        while (!((mask >> shift) & 1)) {
                            ++shift;
                        }
                        int bits = 0;
                        while ((mask >> (shift + bits)) & 1) {
                            ++bits;
                        }
                        return (static_cast<unsigned long>(value >> (8 - std::min(bits, 8))) << shift) & mask;
                    };
                    pixel |= channel(visual->red_mask, (p >> 16) & 0xFF);
                    pixel |= channel(visual->green_mask, (p >> 8) & 0xFF);
                    pixel |= channel(visual->blue_mask, p & 0xFF);
                    XPutPixel(image, x, y, pixel);
                }
            }
        }
        XPutImage(display, target, gc, image, 0, 0, r.left, r.top, static_cast<unsigned>(r.width()),
                  static_cast<unsigned>(r.height()));
        // The vector owns the pixels. XDestroyImage frees whatever data points to, so it is
        // cleared first; XPutImage has already copied the pixels out.
        image->data = nullptr;
        XDestroyImage(image);
    }

    Popup* popupOf(Window w) {
        for (auto& [id, popup] : popups) {
            if (popup.window == w) {
                return &popup;
            }
        }
        return nullptr;
    }
};

// The count runs for the whole process and is not reset when editors close.
int X11Backend::ignoredErrors() {
    ErrorFilter& filter = errorFilter();
    std::lock_guard<std::mutex> hold(filter.lock);
    return filter.ignored;
}

// Gives null when the display cannot be opened or the parent does not exist; Connection's
// destructor then closes whatever was opened.
std::unique_ptr<X11Backend> X11Backend::create(void* parent, const CRect& size) {
    auto x = std::make_unique<Connection>();
    x->display = XOpenDisplay(nullptr);
    if (!x->display) {
        return nullptr;
    }
    // Must come before the parent is queried: a bad XID raises an X error, and Xlib's default
    // handler would end the host's process.
    watchErrors(x->display, true);
    x->parent = static_cast<Window>(reinterpret_cast<std::uintptr_t>(parent));
    XSetWindowAttributes attributes{};
    attributes.event_mask = ExposureMask | ButtonPressMask | ButtonReleaseMask | PointerMotionMask |
                            KeyPressMask | KeyReleaseMask | StructureNotifyMask;
    attributes.background_pixel = BlackPixel(x->display, DefaultScreen(x->display));
    XWindowAttributes parentAttributes{};
    const bool parentExists = XGetWindowAttributes(x->display, x->parent, &parentAttributes) != 0;
    if (!parentExists) {
        return nullptr;
    }
    // X rejects a window of zero width or height, so an empty size becomes 1 by 1. resize and
    // showPopup keep the same rule.
    x->window = XCreateWindow(x->display, x->parent, 0, 0, static_cast<unsigned>(std::max(size.width(), 1)),
                              static_cast<unsigned>(std::max(size.height(), 1)), 0, CopyFromParent,
                              InputOutput, CopyFromParent, CWEventMask | CWBackPixel, &attributes);
    XWindowAttributes own{};
    XGetWindowAttributes(x->display, x->window, &own);
    x->visual = own.visual;
    x->depth = own.depth;
    x->gc = XCreateGC(x->display, x->window, 0, nullptr);
    XMapWindow(x->display, x->window);
    // Requests wait in Xlib's buffer until something sends them. Without this flush, and those
    // after later drawing, changes might not appear until processEvents next runs.
    XFlush(x->display);
    return std::unique_ptr<X11Backend>(new X11Backend(std::move(x)));
}

X11Backend::X11Backend(std::unique_ptr<Connection> connection) : x(std::move(connection)) {}

// Defined here, where Connection is complete, because the unique_ptr needs its full type to delete
// it.
X11Backend::~X11Backend() = default;

unsigned long X11Backend::windowId() const {
    return x->window;
}

void X11Backend::present(const Pixmap& screen, const CRect& area) {
    x->put(x->window, screen, area);
    XFlush(x->display);
}

void X11Backend::resize(int width, int height) {
    XResizeWindow(x->display, x->window, static_cast<unsigned>(std::max(width, 1)),
                  static_cast<unsigned>(std::max(height, 1)));
    XFlush(x->display);
}

// The wait cursor is created on first use and kept until the connection closes. Any other value
// removes the window's own cursor, so it shows its parent's.
void X11Backend::setCursor(int cursor) {
    if (cursor == kCursorWait) {
        if (!x->waitCursor) {
            x->waitCursor = XCreateFontCursor(x->display, XC_watch);
        }
        XDefineCursor(x->display, x->window, x->waitCursor);
    } else {
        XUndefineCursor(x->display, x->window);
    }
    XFlush(x->display);
}

namespace {

// CButton bits of an X button and modifier mask.
int buttonBits(unsigned int state) {
    int bits = modifierBits(state);
    if (state & Button1Mask) {
        bits |= kLButton;
    }
    if (state & Button2Mask) {
        bits |= kMButton;
    }
    if (state & Button3Mask) {
        bits |= kRButton;
    }
    return bits;
}

// Wheel buttons 4 and 5 and the extra buttons above them give 0, which callers take as no button.
// The bound also keeps the index inside the table.
int buttonBit(unsigned int button) {
    static constexpr int bits[] = {0, kLButton, kMButton, kRButton};
    return button <= Button3 ? bits[button] : 0;
}

} // namespace

// Drains the queue and returns without waiting for more. Events go to the frame in arrival order,
// apart from merged moves.
void X11Backend::processEvents(CFrame& frame) {
    while (XPending(x->display) > 0) {
        XEvent event{};
        XNextEvent(x->display, &event);
        const Window target = event.xany.window;
        if (target != x->window) {
            // Pop-ups ask for Expose alone. Their clicks arrive through the pointer grab as events
            // of the editor's window, so nothing else is needed here.
            if (event.type == Expose) {
                if (Connection::Popup* popup = x->popupOf(target)) {
                    x->put(popup->window, popup->picture, popup->picture.bounds());
                }
            }
            continue;
        }
        switch (event.type) {
        case Expose:
            frame.onExpose(CRect(event.xexpose.x, event.xexpose.y, event.xexpose.x + event.xexpose.width,
                                 event.xexpose.y + event.xexpose.height));
            break;
        case ButtonPress:
            // The state an X event carries is the one before it: the event's own button is added or
            // taken away here.
            if (event.xbutton.button == Button4 || event.xbutton.button == Button5) {
                // X reports a wheel step as a press and a release of button 4 or 5. The press
                // gives the one wheel call; the release is dropped below because buttonBit returns
                // 0.
                frame.onWheelEvent({event.xbutton.x, event.xbutton.y},
                                   event.xbutton.button == Button4 ? 1.0f : -1.0f);
            } else if (const int bit = buttonBit(event.xbutton.button)) {
                frame.onPress({event.xbutton.x, event.xbutton.y}, buttonBits(event.xbutton.state) | bit);
            }
            break;
        case ButtonRelease:
            if (const int bit = buttonBit(event.xbutton.button)) {
                // Releasing the left button with Shift held arrives with both in the state;
                // removing the button's bit leaves kShift.
                frame.onRelease({event.xbutton.x, event.xbutton.y}, buttonBits(event.xbutton.state) & ~bit);
            }
            break;
        case MotionNotify: {
            // Of moves that follow each other only the latest matters; a press or release in between keeps
            // its place.
            XEvent next{};
            // XPeekEvent blocks on an empty queue, so XPending is asked first. Moves to x 10, 12
            // and 15 followed by a press give one onMove at 15, then the press.
            while (XPending(x->display) > 0 && XPeekEvent(x->display, &next) == 1 &&
                   next.type == MotionNotify && next.xany.window == x->window) {
                XNextEvent(x->display, &event);
            }
            frame.onMove({event.xmotion.x, event.xmotion.y}, buttonBits(event.xmotion.state));
            break;
        }
        case KeyPress: {
            CKeyCode key = translateKey(event.xkey);
            frame.onKeyDown(key);
            break;
        }
        case KeyRelease: {
            CKeyCode key = translateKey(event.xkey);
            frame.onKeyUp(key);
            break;
        }
        default:
            break;
        }
    }
}

std::uint32_t X11Backend::ticks() {
    return tickCount();
}

void X11Backend::wait(std::uint32_t milliseconds) {
    // Sends pending drawing before the sleep, so the window is up to date during it. No events are
    // read meanwhile.
    XFlush(x->display);
    std::this_thread::sleep_for(std::chrono::milliseconds(milliseconds));
}

void X11Backend::setKeyboardFocus(bool focus) {
    // A parent that cannot take the focus gives an error, which the filter ignores.
    XSetInputFocus(x->display, focus ? x->window : x->parent, RevertToParent, CurrentTime);
    XFlush(x->display);
}

// Calling this again with the same id moves, resizes and repaints the existing window. The
// position is relative to the editor's window and is translated to the root's coordinates, where
// pop-ups live.
void X11Backend::showPopup(int id, const Pixmap& picture, CPoint position) {
    Window root = DefaultRootWindow(x->display);
    int rootX = 0;
    int rootY = 0;
    Window child = 0;
    XTranslateCoordinates(x->display, x->window, root, position.x, position.y, &rootX, &rootY, &child);
    Connection::Popup& popup = x->popups[id];
    const unsigned w = static_cast<unsigned>(std::max(picture.width(), 1));
    const unsigned h = static_cast<unsigned>(std::max(picture.height(), 1));
    if (!popup.window) {
        XSetWindowAttributes attributes{};
        // Keeps the window manager from placing, decorating or focusing the pop-up.
        attributes.override_redirect = True;
        attributes.event_mask = ExposureMask;
        attributes.save_under = True;
        popup.window =
            XCreateWindow(x->display, root, rootX, rootY, w, h, 0, CopyFromParent, InputOutput,
                          CopyFromParent, CWOverrideRedirect | CWEventMask | CWSaveUnder, &attributes);
        XMapRaised(x->display, popup.window);
    } else {
        XMoveResizeWindow(x->display, popup.window, rootX, rootY, w, h);
        XRaiseWindow(x->display, popup.window);
    }
    popup.picture = picture;
    x->put(popup.window, popup.picture, popup.picture.bounds());
    if (!x->grabbed) {
        // Every pointer event and key, in the editor window's coordinates, while a menu is open. Another
        // client's grab makes this fail: the menu then hears only what reaches the editor's window.
        const unsigned mask = ButtonPressMask | ButtonReleaseMask | PointerMotionMask;
        x->grabbed = XGrabPointer(x->display, x->window, False, mask, GrabModeAsync, GrabModeAsync, None,
                                  None, CurrentTime) == GrabSuccess;
        XGrabKeyboard(x->display, x->window, False, GrabModeAsync, GrabModeAsync, CurrentTime);
    }
    XFlush(x->display);
}

// An unknown id does nothing. The grabs last until the last pop-up goes: with 1 and 2 open, hiding
// 2 keeps them and hiding 1 releases them.
void X11Backend::hidePopup(int id) {
    auto found = x->popups.find(id);
    if (found == x->popups.end()) {
        return;
    }
    XDestroyWindow(x->display, found->second.window);
    x->popups.erase(found);
    if (x->popups.empty()) {
        XUngrabPointer(x->display, CurrentTime);
        XUngrabKeyboard(x->display, CurrentTime);
        x->grabbed = false;
    }
    XFlush(x->display);
}

} // namespace kuvaro
