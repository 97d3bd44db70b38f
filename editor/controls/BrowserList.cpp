// SPDX-License-Identifier: GPL-2.0-or-later
#include "editor/controls/BrowserList.h"

#include "editor/controls/DragSource.h"
#include "editor/controls/ListScrollBar.h"
#include "toolkit/BitmapSet.h"
#include "toolkit/CBitmap.h"
#include "toolkit/CDrawContext.h"
#include "toolkit/CFrame.h"
#include "toolkit/MouseTracker.h"

#include <algorithm>
#include <cstdlib>

namespace {

// A name field as text: at most kItemNameSize bytes, whether or not a NUL ends them.
struct NameText {
    // Testing `name` first makes a null name an empty text. A field that fills all its bytes
    // without a NUL gets one in the extra last byte of `text`.
    explicit NameText(const char* name) {
        int n = 0;
        for (; name && n < kItemNameSize && name[n] != '\0'; ++n) {
            text[n] = name[n];
        }
        text[n] = '\0';
    }
    char text[kItemNameSize + 1];
};

} // namespace

BrowserList::BrowserList(const CRect& size, CControlListener* listener, int tag,
                         const kuvaro::layout::ListLayout& settings, const CColor& fillColour,
                         const CColor& thumbColour, const BitmapSet& bitmaps)
    : CControl(size, listener, tag), font(settings.font), fontSize(settings.fontSize), fillColour(fillColour),
      thumbColour(thumbColour), inset(settings.inset), rows(std::max(settings.rows, 1)),
      columns(std::max(settings.columns, 1)) {
    // `value` mirrors `selected` as a float throughout the list, -1 meaning that no item is
    // selected.
    value = -1.0f;
    measureCells();
    if (settings.rowIcon != 0) {
        rowIcon = bitmaps[settings.rowIcon];
        if (rowIcon) {
            // The list holds its own reference to the film, which the destructor gives back.
            rowIcon->remember();
        }
    }
    if (!settings.dragArea.isEmpty()) {
        dragSource =
            new DragSource(settings.dragArea, settings.dragIcon != 0 ? bitmaps[settings.dragIcon] : nullptr,
                           settings.dragIconFrameHeight);
    }
    if (!settings.scrollBar.isEmpty()) {
        // The bar gets the list as its listener, so its moves arrive in valueChanged().
        scrollBar = new ListScrollBar(settings.scrollBar, this, fillColour, thumbColour, rows);
    }
}

BrowserList::~BrowserList() {
    if (scrollBar) {
        // A frame that still holds the bar must not tell a list that is gone.
        scrollBar->setListener(nullptr);
        scrollBar->forget();
    }
    if (dragSource) {
        dragSource->forget();
    }
    if (rowIcon) {
        rowIcon->forget();
    }
}

// Whole-number division can leave a rest: 100 pixels for 3 rows give rows of 33, and the last
// pixel belongs to no cell. mouse() ignores presses there.
void BrowserList::measureCells() {
    rowHeight = size.height() / rows;
    columnWidth = size.width() / columns;
}

void BrowserList::setViewSize(const CRect& rect) {
    CControl::setViewSize(rect);
    // The cells derive from `size`, so they are measured again after the base class has taken the
    // new rectangle.
    measureCells();
}

void BrowserList::attached(CFrame* parent) {
    CControl::attached(parent);
    // The isChild() test keeps the bar from being added, and referenced, a second time.
    if (scrollBar && parent && !parent->isChild(scrollBar)) {
        // The frame's reference; the list keeps its own.
        scrollBar->remember();
        parent->addView(scrollBar);
    }
}

void BrowserList::removed(CFrame* parent) {
    if (scrollBar && parent && parent->isChild(scrollBar)) {
        // Gives back the reference taken in attached(). The list's own reference remains until the
        // destructor, so the bar can be attached again.
        parent->removeView(scrollBar, true);
    }
    CControl::removed(parent);
}

void BrowserList::clearItems() {
    // The old entries stay in the array; `itemCount` alone decides which ones are valid.
    itemCount = 0;
    selected = -1;
    value = -1.0f;
    firstVisible = 0;
    // Without this, a press on a new item with the same index could pair with a press on the old
    // one and count as a double-click.
    lastPressItem = -1;
    updateScrollBar();
    setDirty();
}

bool BrowserList::addItem(const char* name, std::uint8_t index, std::uint8_t kind) {
    if (itemCount >= kMaxItems) {
        return false;
    }
    // The item goes in at the end and only marks the list dirty, so filling it does not redraw for
    // each item.
    items[itemCount++] = {name, index, kind};
    updateScrollBar();
    setDirty();
    return true;
}

void BrowserList::setItemKind(int item, std::uint8_t kind) {
    if (item >= 0 && item < itemCount && items[item].kind != kind) {
        items[item].kind = kind;
        setDirty();
    }
}

const ListItem* BrowserList::getItem(int item) const {
    return item >= 0 && item < itemCount ? &items[item] : nullptr;
}

int BrowserList::totalRows() const {
    // Rounds up, so a partly filled row counts: 7 items in 3 columns give (7 + 2) / 3 = 3 rows,
    // and no items give 0.
    return (itemCount + columns - 1) / columns;
}

int BrowserList::lastFirstVisible() const {
    // An item index, not a row: 7 items in 3 columns with 2 rows showing give (3 - 2) * 3 = 3.
    // When everything fits it is 0, so it can serve as the upper bound of a clamp.
    return std::max(totalRows() - rows, 0) * columns;
}

void BrowserList::updateScrollBar() {
    if (scrollBar) {
        scrollBar->setTotal(totalRows());
        // The bar counts in rows while `firstVisible` counts items, hence the division;
        // valueChanged() multiplies it back.
        scrollBar->setValue(static_cast<float>(firstVisible / columns));
    }
}

void BrowserList::scrollTo(int first) {
    first = std::clamp(first, 0, lastFirstVisible());
    // Rounds down to the start of a row: with 3 columns, 5 becomes 3. The drawing and the hit test
    // both rely on the first visible item standing in column 0.
    firstVisible = first - first % columns;
    updateScrollBar();
    setDirty();
    redraw();
}

void BrowserList::setSelection(int newSelected, int newFirstVisible) {
    // The selection is stored before scrolling because scrollTo() redraws with it.
    selected = newSelected >= 0 && newSelected < itemCount ? newSelected : -1;
    value = static_cast<float>(selected);
    scrollTo(newFirstVisible);
}

void BrowserList::select(int index) {
    selected = index >= 0 && index < itemCount ? index : -1;
    value = static_cast<float>(selected);
    // Scrolls only as far as needed: with 10 rows from item 0, selecting item 12 scrolls to 3, so
    // that items 3 to 12 show. A list with several columns keeps its position.
    if (columns == 1 && selected >= 0) {
        if (selected < firstVisible) {
            scrollTo(selected);
            return;
        }
        if (selected >= firstVisible + rows) {
            scrollTo(selected - rows + 1);
            return;
        }
    }
    setDirty();
    redraw();
}

void BrowserList::valueChanged(CDrawContext*, CControl* control) {
    if (control != scrollBar || !scrollBar) {
        return;
    }
    // The list itself moves the bar when it scrolls: then there is nothing to follow.
    const int first = std::clamp(static_cast<int>(scrollBar->getValue()) * columns, 0, lastFirstVisible());
    // The bar's value was cut to a whole row before the multiplication, so 2.7 with 3 columns
    // gives item 6 and not the middle of a row. The bar already stands at this position and need
    // not be updated.
    if (first != firstVisible) {
        firstVisible = first;
        setDirty();
        redraw();
    }
}

void BrowserList::draw(CDrawContext* context) {
    const int width = size.width();
    const int height = size.height();
    if (width <= 0 || height <= 0) {
        setDirty(false);
        return;
    }
    if (!picture || picture->getWidth() != width || picture->getHeight() != height) {
        // The picture is kept between draws and made anew only when the view's size has changed.
        picture = std::make_unique<COffscreenContext>(frame, width, height);
    }
    COffscreenContext& pic = *picture;
    // The context is reused, so a clip left over from earlier drawing would cut this one.
    pic.resetClipRect();
    const CRect whole(0, 0, width, height);
    if (background) {
        drawBitmap(&pic, background, whole, backOffset);
    } else {
        pic.setFillColor(kBlackCColor);
        pic.fillRect(whole);
    }
    pic.setFont(font, fontSize);
    const int iconSize = rowIcon ? rowIcon->getWidth() : 0;
    // The icon's frames are square and stacked: a film 16 wide and 32 high has 2. A missing or
    // zero-width icon gives 0 frames and avoids dividing by zero.
    const int iconFrames = iconSize > 0 ? rowIcon->getHeight() / iconSize : 0;
    // `k` counts cells from the first visible one; the second condition ends the loop early when
    // the items do not fill the grid.
    for (int k = 0; k < rows * columns && firstVisible + k < itemCount; ++k) {
        const int item = firstVisible + k;
        const int left = (k % columns) * columnWidth;
        const int top = (k / columns) * rowHeight;
        CRect cell(left + inset, top, left + columnWidth - inset, top + rowHeight);
        if (item == selected) {
            pic.setFillColor(fillColour);
            pic.fillRect(cell);
        }
        if (rowIcon) {
            // Frame 0 for a sample, 1 for one that is playing; other kinds have no icon of their own.
            const int iconFrame = items[item].kind - kItemSample;
            if (iconFrame >= 0 && iconFrame < iconFrames) {
                drawBitmap(&pic, rowIcon, CRect(CPoint(cell.left, top + 2), iconSize, iconSize),
                           CPoint(0, iconFrame * iconSize));
            }
            // The text moves right even when the item's kind has no icon, so all names line up.
            // The selection was filled before this and covers the icon's place too.
            cell.left += iconSize + 1;
        }
        pic.setFontColor(item == selected ? kYellowCColor : kWhiteCColor);
        // A name too long for its cell ends in "..." rather than mid-letter.
        pic.drawString(pic.fitString(NameText(items[item].name).text, cell.width()).c_str(), cell, false,
                       kLeftText);
    }
    // The finished picture reaches the screen in one copy, so the cleared background is not seen
    // between the steps.
    pic.copyFrom(context, size);
    setDirty(false);
}

void BrowserList::report(int kind, CDrawContext* context) {
    // The listener reads the kind through getClickKind() during the call; afterwards it falls back
    // to a plain selection.
    clickKind = kind;
    notifyListener(context);
    clickKind = kClickSelect;
}

void BrowserList::mouse(CDrawContext* context, CPoint& where) {
    // Besides other buttons, this turns away cells of zero size, by which the code below would
    // divide.
    if (!frame || !(context->getMouseButtons() & kLButton) || columnWidth <= 0 || rowHeight <= 0) {
        return;
    }
    const int x = where.x - size.left;
    const int y = where.y - size.top;
    // The pixels right of the last column and below the last row belong to no cell.
    if (x < 0 || y < 0 || x >= columns * columnWidth || y >= rows * rowHeight) {
        return;
    }
    // With 2 columns of 100 pixels, rows of 20 and item 4 first, a press at (130, 45) gives 1 + 2
    // * 2 + 4 = 9.
    const int item = x / columnWidth + (y / rowHeight) * columns + firstVisible;
    if (item >= itemCount) {
        return;
    }
    // What the press keeps until its release.
    struct Press {
        int item;
        CPoint point;
        std::uint32_t time;
        bool icon = false;
        bool dragged = false;
    };
    // Both tracking steps run after this method has returned and must see the same record, so they
    // share its ownership.
    auto press = std::make_shared<Press>(Press{item, where, frame->getTicks()});
    // Selecting comes first, so the listener already finds the new item in getSelected().
    select(item);
    report(kClickSelect, context);
    if (rowIcon && x % columnWidth < rowIcon->getWidth()) {
        // The icon plays the item while the button is held: no drag starts from it.
        press->icon = true;
        report(kClickIcon, context);
    }
    MouseTracker::Steps steps;
    steps.moved = [this, press](MouseTracker& tracker, CDrawContext*) {
        if (!dragSource || press->icon) {
            return;
        }
        if (press->dragged) {
            dragSource->followDrag(tracker);
            return;
        }
        // Exactly 3 pixels still count as a click; the fourth, in x or in y, starts the drag.
        if (std::abs(tracker.where().x - press->point.x) > kDragThreshold ||
            std::abs(tracker.where().y - press->point.y) > kDragThreshold) {
            // The listener may have changed the items meanwhile.
            if (press->item < itemCount) {
                // The drag source keeps a pointer to this record, so it is a member and not a
                // local of this step.
                dragData = {press->item, items};
                dragSource->beginDrag(tracker, this, items[press->item].kind, dragData);
                press->dragged = true;
            }
        }
    };
    steps.released = [this, press](MouseTracker& tracker, CDrawContext* step) {
        // The drag ends before the test for a cancelled gesture, so its icon leaves the screen in
        // either case.
        if (press->dragged && dragSource) {
            dragSource->endDrag(tracker);
        }
        // Told even when the gesture was cancelled, so that each icon press the listener heard of
        // is followed by its release.
        if (press->icon) {
            report(kClickIconReleased, step);
        }
        if (tracker.cancelled()) {
            return;
        }
        // A double-click is a second press on the same item in time; a press that dragged is none, and the
        // press after a double-click starts a new pair.
        const std::uint32_t doubleClickTime =
            std::max(frame ? frame->getDoubleClickTime() : 0u, kShortestDoubleClick);
        // Times are compared from press to press. The unsigned subtraction stays right when the
        // tick counter wraps past its maximum.
        const bool doubled =
            !press->dragged && press->item == lastPressItem && press->time - lastPressTime <= doubleClickTime;
        // Three quick presses on one item make one double-click: the second press stores -1, so
        // the third finds no partner.
        lastPressItem = press->dragged || doubled ? -1 : press->item;
        lastPressTime = press->time;
        if (doubled) {
            setDirty();
            redraw();
            report(kClickDouble, step);
        }
    };
    frame->track(this, kLButton, std::move(steps));
}

bool BrowserList::onWheel(CDrawContext*, const CPoint&, float distance) {
    // Only the direction counts, one row per call however large `distance` is; scrollTo() stops at
    // both ends.
    if (distance < 0.0f) {
        scrollTo(firstVisible + columns);
    } else if (distance > 0.0f) {
        scrollTo(firstVisible - columns);
    }
    // The wheel counts as handled even when the list is already at its end.
    return true;
}
