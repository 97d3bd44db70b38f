// SPDX-License-Identifier: GPL-2.0-or-later
#include "toolkit/MenuPopup.h"

#include "toolkit/CFrame.h"
#include "toolkit/COptionMenu.h"
#include "toolkit/KitTypes.h"
#include "toolkit/MouseTracker.h"
#include "toolkit/draw/FontRaster.h"
#include "toolkit/draw/Raster.h"

#include <algorithm>
#include <initializer_list>
#include <memory>
#include <vector>

namespace kuvaro {

namespace {

// Runs an option menu as a stack of pop-ups, one Level per open menu with the deepest last.
// openMenuPopup lays out and shows the first level, then gives the frame's tracker a set of steps
// that share one MenuState. Moves, presses and uncancelled releases go through MenuState::hover(),
// which finds the level and row, redraws a changed highlight and opens or closes sub-menus. A
// choice or a cancel goes through MenuState::end(), which takes the pop-ups down before it calls
// the listener. Layout and hit tests work in frame pixels; show() and render() convert to window
// pixels.
constexpr int kTextSize = 12;
// The left margin holds the check mark and kArrowRoom on the right the sub-menu arrow. Both are
// reserved on every row, so texts line up and a 50 pixel text asks for a width of 18 + 50 + 18 =
// 86.
constexpr int kTextLeft = 18;
constexpr int kArrowRoom = 18;

constexpr std::uint32_t kBack = 0xFF25262A;
constexpr std::uint32_t kBorderLight = 0xFF626470;
constexpr std::uint32_t kBorderDark = 0xFF0E0E10;
constexpr std::uint32_t kText = 0xFFE4E4E4;
constexpr std::uint32_t kHover = 0xFFF0962A;
constexpr std::uint32_t kHoverText = 0xFF101010;
constexpr std::uint32_t kRule = 0xFF45464C;
constexpr std::uint32_t kCheck = 0xFFF0A030;

struct Level {
    COptionMenu* menu = nullptr;
    CRect rect;            // frame pixels
    std::vector<int> tops; // row tops relative to the pop-up
    // -1 while the pointer is on no row. A separator can be hovered as well, so a choice has to
    // pass choosable() first.
    int hover = -1;
    int openedBy = -1; // row of the parent level that opened this one
};

int rowHeight(const COptionMenu& menu, int index) {
    return menu.isSeparator(index) ? kMenuSeparatorHeight : kMenuRowHeight;
}

// The range test comes first so that a hover of -1 never reaches the menu's own lookups. A row
// with a sub-menu only opens it and is no choice itself.
bool choosable(const COptionMenu& menu, int index) {
    return index >= 0 && index < menu.getNbEntries() && !menu.isSeparator(index) && !menu.getSubMenu(index);
}

// Stacks the rows from the top border down and widens the pop-up to its longest text. A text, a
// separator and a text get tops 2, 19 and 26 and end at 43, which gives a height of 45.
Level layout(COptionMenu* menu, CPoint topLeft, int minWidth) {
    Level level;
    level.menu = menu;
    int width = minWidth;
    int y = kMenuBorder;
    for (int i = 0; i < menu->getNbEntries(); ++i) {
        level.tops.push_back(y);
        y += rowHeight(*menu, i);
        width = std::max(width, kTextLeft + textWidth(FontWeight::regular, kTextSize, menu->getEntryText(i)) +
                                    kArrowRoom);
    }
    // An empty menu would be only its two borders, 4 pixels high; the minimum makes it 8.
    const int height = std::max(y + kMenuBorder, 2 * kMenuBorder + 4);
    level.rect = CRect(topLeft, std::max(width, 40), height);
    return level;
}

int rowAt(const Level& level, CPoint where) {
    if (!level.rect.pointInside(where)) {
        return -1;
    }
    const int y = where.y - level.rect.top;
    // Searching from the bottom, the first top at or above y is the only candidate row. The check
    // against its height turns the bottom border into -1, and y values of 0 and 1 in the top
    // border match no row.
    for (int i = static_cast<int>(level.tops.size()) - 1; i >= 0; --i) {
        if (y >= level.tops[static_cast<std::size_t>(i)]) {
            return y < level.tops[static_cast<std::size_t>(i)] + rowHeight(*level.menu, i) ? i : -1;
        }
    }
    return -1;
}

// The pop-up's picture at the frame's scale: the layout is in editor pixels, the picture in window pixels.
Pixmap render(const Level& level, DrawScale scale) {
    const COptionMenu& menu = *level.menu;
    Pixmap picture(scale.toDevice(level.rect.width()), scale.toDevice(level.rect.height()), kBack);
    const CRect all = picture.bounds();
    const auto box = [&](int left, int top, int right, int bottom, std::uint32_t colour) {
        fillRect(picture, all, scale.toDevice(CRect(left, top, right, bottom)), colour);
    };
    const auto shape = [&](std::initializer_list<CPoint> points, std::uint32_t colour) {
        std::vector<CPoint> device;
        for (const CPoint& p : points) {
            device.push_back(scale.toDevice(p));
        }
        fillPolygon(picture, all, device.data(), static_cast<int>(device.size()), colour);
    };
    const int w = level.rect.width();
    const int h = level.rect.height();
    // frameRect draws lines one pixel thick, so thicker borders are nested frames: at 200 % the
    // dark ones take pixels 0 and 1 and the light ones start at 2.
    for (int edge = 0; edge < scale.lineWidth(); ++edge) {
        frameRect(picture, all, {edge, edge, all.right - edge, all.bottom - edge}, kBorderDark);
    }
    const CRect inner = scale.toDevice(CRect(1, 1, w - 1, h - 1));
    for (int edge = 0; edge < scale.lineWidth(); ++edge) {
        frameRect(picture, all,
                  {inner.left + edge, inner.top + edge, inner.right - edge, inner.bottom - edge},
                  kBorderLight);
    }
    // Rows are looked up in tops by entry number, so the menu must keep its entries as they were
    // in layout() while it is open.
    for (int i = 0; i < menu.getNbEntries(); ++i) {
        const int top = level.tops[static_cast<std::size_t>(i)];
        if (menu.isSeparator(i)) {
            box(6, top + 3, w - 6, top + 4, kRule);
            continue;
        }
        const bool hover = i == level.hover;
        if (hover) {
            box(kMenuBorder, top, w - kMenuBorder, top + kMenuRowHeight, kHover);
        }
        const std::uint32_t ink = hover ? kHoverText : kText;
        drawText(picture, all, FontWeight::regular, scale.fontSize(kTextSize), scale.toDevice(kTextLeft),
                 scale.toDevice(top + 12), menu.getEntryText(i), ink);
        if (menu.isCheckEntry(i)) {
            shape({{5, top + 8}, {7, top + 6}, {8, top + 8}, {12, top + 3}, {14, top + 5}, {8, top + 12}},
                  hover ? kHoverText : kCheck);
        }
        if (menu.getSubMenu(i)) {
            shape({{w - 12, top + 4}, {w - 7, top + 8}, {w - 12, top + 13}}, ink);
        }
    }
    return picture;
}

// What an open menu keeps between events.
struct MenuState {
    CFrame* frame = nullptr;
    std::vector<Level> levels;
    std::function<void(const MenuChoice&, CDrawContext*)> done;

    void show(std::size_t index) {
        const DrawScale scale = frame->getScale();
        // Pop-up ids are the level's index plus one, which closeFrom() relies on when it hides the
        // id equal to the current level count.
        frame->getBackend()->showPopup(static_cast<int>(index) + 1, render(levels[index], scale),
                                       scale.toDevice(levels[index].rect.topLeft()));
    }
    void closeFrom(std::size_t index) {
        while (levels.size() > index) {
            frame->getBackend()->hidePopup(static_cast<int>(levels.size()));
            levels.pop_back();
        }
    }
    // The deepest level under `where`, or -1.
    int levelAt(const CPoint& where) const {
        // Deepest first, because a sub-menu overlaps its parent's edge and must win there.
        for (int l = static_cast<int>(levels.size()) - 1; l >= 0; --l) {
            if (levels[static_cast<std::size_t>(l)].rect.pointInside(where)) {
                return l;
            }
        }
        return -1;
    }
    // Highlights the row under the pointer and opens its sub-menu; the level under the pointer, or -1.
    int hover(const CPoint& where) {
        const int inside = levelAt(where);
        if (inside < 0) {
            return -1;
        }
        const std::size_t l = static_cast<std::size_t>(inside);
        const int row = rowAt(levels[l], where);
        // An unchanged row needs no redraw, and its sub-menu stays open when the pointer comes
        // back from it to the row that opened it.
        if (row == levels[l].hover) {
            return inside;
        }
        levels[l].hover = row;
        if (levels.size() > l + 1 && levels[l + 1].openedBy != row) {
            closeFrom(l + 1);
        }
        show(l);
        COptionMenu* sub = levels[l].menu->getSubMenu(row);
        if (sub && levels.size() == l + 1) {
            const CRect& r = levels[l].rect;
            Level next = layout(
                sub,
                {r.right - kMenuBorder, r.top + levels[l].tops[static_cast<std::size_t>(row)] - kMenuBorder},
                0);
            next.openedBy = row;
            // May move the levels in memory, so the reference r must not be used from here on.
            levels.push_back(next);
            show(levels.size() - 1);
        }
        return inside;
    }
    void end(MouseTracker& tracker, const MenuChoice& choice, CDrawContext* context) {
        closeFrom(0);
        // Set before the listener runs, so that a cancel arriving during that call does not run
        // the released step a second time.
        tracker.finish();
        // The listener may close the window: nothing of this state is used after it.
        auto listener = std::move(done);
        if (listener) {
            listener(choice, context);
        }
    }
};

} // namespace

bool openMenuPopup(CFrame& frame, COptionMenu& menu, const CRect& anchor,
                   std::function<void(const MenuChoice&, CDrawContext*)> done) {
    // Each step below holds a copy of this pointer, which keeps the state alive for as long as the
    // tracker has its steps.
    auto state = std::make_shared<MenuState>();
    state->frame = &frame;
    state->done = std::move(done);
    state->levels.push_back(layout(&menu, {anchor.left, anchor.bottom}, anchor.width()));
    state->show(0);

    MouseTracker::Steps steps;
    steps.moved = [state](MouseTracker& tracker, CDrawContext*) { state->hover(tracker.where()); };
    steps.pressed = [state](MouseTracker& tracker, CDrawContext* context) {
        if (state->hover(tracker.where()) < 0) {
            state->end(tracker, {}, context); // a click outside every pop-up
        }
    };
    steps.released = [state](MouseTracker& tracker, CDrawContext* context) {
        // A cancel arrives through the released step too and must be told apart before the pointer
        // is looked at, or it could choose the entry under it.
        if (tracker.cancelled()) {
            state->end(tracker, {}, context);
            return;
        }
        const int inside = state->hover(tracker.where());
        if (inside < 0) {
            return; // the opening press let go over the field: the menu stays open
        }
        const Level& level = state->levels[static_cast<std::size_t>(inside)];
        // A release on a separator, a border or a sub-menu row leaves the menu open. The choice is
        // copied out of the level before end() removes that level.
        if (choosable(*level.menu, level.hover)) {
            state->end(tracker, {level.menu, level.hover}, context);
        }
    };
    steps.key = [state](MouseTracker& tracker, const CKeyCode& key) {
        if (key.virt != VKEY_ESCAPE) {
            return false;
        }
        state->end(tracker, {}, nullptr);
        return true;
    };
    // A menu lasts until a choice or a cancel, not until a button is let go.
    return frame.track(&menu, 0, std::move(steps)) != nullptr;
}

} // namespace kuvaro
