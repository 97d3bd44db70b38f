// SPDX-License-Identifier: GPL-2.0-or-later
// A browser list: the catalogue's categories, sub-categories or samples as a grid of cells, filled left to
// right, then top to bottom. A click selects an item and tells the listener; a click on a row icon and a
// double-click are told after the selection, with clickKind saying which. The wheel scrolls by rows, as
// does the scroll bar, which the list brings with it into the frame. With a drag source, moving the
// pointer more than 3 pixels with the button held drags the item to another view. All operations CT.
#pragma once

#include "editor/EditorLayout.h"
#include "editor/controls/DragMessage.h"
#include "editor/controls/ListItem.h"
#include "toolkit/CControl.h"

#include <cstdint>
#include <memory>

class BitmapSet;
class COffscreenContext;
class DragSource;
class ListScrollBar;

class BrowserList : public CControl, public CControlListener {
public:
    static constexpr int kMaxItems = 512;
    // What the last notification means: a press selected an item, a press on its icon (kClickIcon) and
    // that press's release (kClickIconReleased), a double-click.
    enum ClickKind : int { kClickSelect = 0, kClickIcon = 1, kClickDouble = 2, kClickIconReleased = 3 };
    // A drag starts once the pointer is further than this from the press, in x or in y.
    static constexpr int kDragThreshold = 3;
    // The shortest double-click time, whatever the system says.
    static constexpr std::uint32_t kShortestDoubleClick = 250;

    // `settings` gives the scroll bar's rectangle (none when empty), the font, the grid, the text inset,
    // the row icon and the drag settings (no dragging without a drag area); `bitmaps` holds the films
    // they name. `fillColour` is the selected cell's and the scroll bar's, `thumbColour` the thumb's.
    BrowserList(const CRect& size, CControlListener* listener, int tag,
                const kuvaro::layout::ListLayout& settings, const CColor& fillColour,
                const CColor& thumbColour, const BitmapSet& bitmaps);
    ~BrowserList() override;

    // Items. The names are referenced, not copied: they must outlive the list's use of them (the
    // catalogue's). Adding beyond kMaxItems fails. Emptying resets the selection and the scrolling.
    void clearItems();
    bool addItem(const char* name, std::uint8_t index, std::uint8_t kind);
    // The editor lights a sample whose note is held (kItemSamplePlaying) and puts it back (kItemSample).
    void setItemKind(int item, std::uint8_t kind);
    const ListItem* getItem(int item) const;
    const ListItem* getItems() const { return items; }
    int getItemCount() const { return itemCount; }
    // The kind of items the list holds (0 categories, 1 sub-categories, 2 samples), kept for the editor.
    void setMode(int newMode) { mode = newMode; }
    int getMode() const { return mode; }

    // Sets the selected item (-1 or an index outside the items selects none) and the first visible one
    // (kept within the items, at the start of a row), updates the scroll bar and redraws.
    void setSelection(int newSelected, int newFirstVisible);
    // Selects an item; a one-column list scrolls just enough to show it. Redraws.
    void select(int index);
    int getSelected() const { return selected; }
    int getFirstVisible() const { return firstVisible; }
    int getClickKind() const { return clickKind; }
    int getRows() const { return rows; }
    int getColumns() const { return columns; }
    int getRowHeight() const { return rowHeight; }
    int getColumnWidth() const { return columnWidth; }
    ListScrollBar* getScrollBar() const { return scrollBar; }
    DragSource* getDragSource() const { return dragSource; }

    void draw(CDrawContext* context) override;
    void mouse(CDrawContext* context, CPoint& where) override;
    // A step towards the user scrolls a row down, away from the user a row up.
    bool onWheel(CDrawContext* context, const CPoint& where, float distance) override;
    void setViewSize(const CRect& rect) override;
    // The scroll bar is attached and detached with the list, right after it.
    void attached(CFrame* parent) override;
    void removed(CFrame* parent) override;

    // The scroll bar moved: the list follows.
    void valueChanged(CDrawContext* context, CControl* control) override;

private:
    void measureCells();
    // Rows the items fill, the last one perhaps in part.
    int totalRows() const;
    int lastFirstVisible() const;
    void scrollTo(int first);
    void updateScrollBar();
    void report(int kind, CDrawContext* context);

    ListItem items[kMaxItems] = {};
    int itemCount = 0;
    int mode = 0;
    int font;
    int fontSize;
    CColor fillColour;
    CColor thumbColour;
    CBitmap* rowIcon = nullptr;
    DragSource* dragSource = nullptr;
    int clickKind = kClickSelect;
    int inset;
    int rows;
    int columns;
    int rowHeight = 0;
    int columnWidth = 0;
    int firstVisible = 0;
    int selected = -1;
    std::unique_ptr<COffscreenContext> picture;
    ListScrollBar* scrollBar = nullptr;
    // The press before this one, for double-clicks: the item (-1 when none counts) and the time.
    int lastPressItem = -1;
    std::uint32_t lastPressTime = 0;
    // The drag's record lives here while the drag runs.
    DragData dragData{};
};
