// SPDX-License-Identifier: GPL-2.0-or-later
// The drag of a browser list's item: the drag settings (the icon film, its frame height and the area the
// icon may move in, in frame pixels) and the drag itself, which moves the icon with the pointer and talks
// to the view under it with DragMessages. Never drawn, takes no clicks. All operations CT.
#pragma once

#include "editor/controls/DragMessage.h"
#include "toolkit/CControl.h"

#include <memory>

class MouseTracker;

class DragSource : public CControl {
public:
    // `icon` holds its frames stacked: frame 0 shows that the view under the pointer takes the item, the
    // last one that it does not. A missing icon leaves the drag without a picture.
    DragSource(const CRect& area, CBitmap* icon, int iconFrameHeight);
    ~DragSource() override;

    const CRect& getArea() const { return area; }
    CBitmap* getIcon() const { return getBackground(); }
    int getIconFrameHeight() const { return iconFrameHeight; }

    // A drag that the sender's gesture (`tracker`) carries: `sender` is the list, whose frame shows the
    // drag; `data` must outlive it. The icon follows the pointer kept inside the area; each move asks the
    // view under it with 'OVER'. Released with no button or modifier down, the view under the drop point
    // gets 'OVER' and, when it answers 1, 'DROP'; endDrag is true when the item was dropped. A cancelled
    // gesture drops nothing.
    void beginDrag(const MouseTracker& tracker, CView* sender, int kind, const DragData& data);
    void followDrag(const MouseTracker& tracker);
    bool endDrag(const MouseTracker& tracker);

    void draw(CDrawContext*) override {}

private:
    CPoint keepInArea(const CPoint& where) const;
    CRect iconRect(const CPoint& centre) const;

    struct Drag;

    int iconFrameHeight;
    CRect area;
    std::unique_ptr<Drag> drag;
};
