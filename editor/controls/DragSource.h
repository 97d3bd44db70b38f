// SPDX-License-Identifier: GPL-2.0-or-later
// The drag of a browser list's item: the drag settings (the icon film, its frame height and the area the
// icon may move in, in frame pixels) and the drag itself, which moves the icon with the pointer and talks
// to the view under it with DragMessages. Never drawn, takes no clicks. All operations CT.
#pragma once

#include "editor/controls/DragMessage.h"
#include "toolkit/CControl.h"

class MouseTracker;

class DragSource : public CControl {
public:
    // `icon` holds its frames stacked: frame 0 shows that the view under the pointer takes the item, the
    // last one that it does not. A missing icon leaves the drag without a picture.
    DragSource(const CRect& area, CBitmap* icon, int iconFrameHeight);

    const CRect& getArea() const { return area; }
    CBitmap* getIcon() const { return getBackground(); }
    int getIconFrameHeight() const { return iconFrameHeight; }

    // Runs the drag that `tracker` follows until the left button is let go; `sender` is the list, whose
    // frame shows the drag. The icon follows the pointer kept inside the area; each move asks the view
    // under it with 'OVER'. Released with no button or modifier down, the view under the drop point gets
    // 'OVER' and, when it answers 1, 'DROP'. True when the item was dropped.
    bool drag(MouseTracker& tracker, CView* sender, int kind, const DragData& data);

    void draw(CDrawContext*) override {}

private:
    CPoint keepInArea(const CPoint& where) const;
    CRect iconRect(const CPoint& centre) const;

    int iconFrameHeight;
    CRect area;
};
