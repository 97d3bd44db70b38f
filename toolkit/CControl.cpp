// SPDX-License-Identifier: GPL-2.0-or-later
#include "toolkit/CControl.h"

#include "toolkit/AEffGUIEditor.h"
#include "toolkit/CDrawContext.h"
#include "toolkit/CFrame.h"

// Keeps the current value beside the one last drawn, so a change of value alone makes the control
// dirty until setDirty(false) evens them out. User changes go to the listener, and edit gestures
// go through the frame to its editor, under the tag.
CControl::CControl(const CRect& size, CControlListener* listener, int tag, CBitmap* bitmap)
    : CView(size), listener(listener), tag(tag) {
    setBackground(bitmap);
}

void CControl::setValue(float newValue) {
    value = newValue;
}

void CControl::setDirty(bool state) {
    CView::setDirty(state);
    if (!state) {
        oldValue = value;
    }
}

bool CControl::isDirty() const {
    return CView::isDirty() || value != oldValue;
}

void CControl::beginEdit() {
    if (frame && frame->getEditor()) {
        frame->getEditor()->beginEdit(tag);
    }
}

void CControl::endEdit() {
    if (frame && frame->getEditor()) {
        frame->getEditor()->endEdit(tag);
    }
}

void CControl::notifyListener(CDrawContext* context) {
    if (!listener) {
        return;
    }
    if (context || !frame) {
        listener->valueChanged(context, this);
        return;
    }
    // Draws into the frame's screen picture and lives only for this call, so the listener must not
    // keep it.
    CDrawContext own(frame, &frame->getScreenPicture());
    listener->valueChanged(&own, this);
}
