// SPDX-License-Identifier: GPL-2.0-or-later
#include "toolkit/ViewGroup.h"

#include "toolkit/CFrame.h"

void ViewGroup::addView(CView* view) {
    if (!view) {
        return;
    }
    members.push_back(view);
    if (attachedTo) {
        view->remember();
        attachedTo->addView(view);
    }
}

void ViewGroup::attach(CFrame* frame) {
    if (attachedTo || !frame) {
        return;
    }
    attachedTo = frame;
    for (CView* view : members) {
        // The frame's reference; the group keeps its own.
        view->remember();
        frame->addView(view);
    }
}

void ViewGroup::detach() {
    if (!attachedTo) {
        return;
    }
    for (auto it = members.rbegin(); it != members.rend(); ++it) {
        // A view whose frame is gone was already let go by it.
        if (CFrame* frame = (*it)->getFrame()) {
            frame->removeView(*it, true);
        }
    }
    attachedTo = nullptr;
}

void ViewGroup::clear() {
    detach();
    std::vector<CView*> owned;
    owned.swap(members);
    for (CView* view : owned) {
        view->forget();
    }
}
