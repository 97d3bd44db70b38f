// SPDX-License-Identifier: GPL-2.0-or-later
// Views that are attached to a frame and detached from it together: a panel that comes and goes. The group
// holds a reference on each of its views, so a view lives while the group or a frame holds it: detached
// views stay with the group, a frame deleted first leaves them to the group, and clearing the group (or
// destroying it) detaches what is still attached and frees every view once. All operations CT.
#pragma once

#include <vector>

class CFrame;
class CView;

class ViewGroup {
public:
    ViewGroup() = default;
    ~ViewGroup() { clear(); }
    ViewGroup(const ViewGroup&) = delete;
    ViewGroup& operator=(const ViewGroup&) = delete;

    // Takes the new view `view` (its creation reference becomes the group's); attached at once when the
    // group is attached. Gives the view back for the caller's own pointer.
    template <class View> View* add(View* view) {
        addView(view);
        return view;
    }

    // Attaches the views to `frame` in the order added; detach() removes them in the reverse order,
    // without freeing them. Both do nothing when the group already is in that state.
    void attach(CFrame* frame);
    void detach();
    bool isAttached() const { return attachedTo != nullptr; }

    // Detaches and frees every view; the group is empty afterwards.
    void clear();

    const std::vector<CView*>& views() const { return members; }

private:
    void addView(CView* view);

    std::vector<CView*> members;
    CFrame* attachedTo = nullptr;
};
