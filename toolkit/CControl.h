// SPDX-License-Identifier: GPL-2.0-or-later
// A view with a value, a tag and a listener that hears of every change the user makes. All operations CT.
#pragma once

#include "toolkit/CView.h"
#include "toolkit/KitTypes.h"

class CControl;

class CControlListener {
public:
    virtual ~CControlListener() = default;
    // After each change the user made; `context` draws into the frame and gives the mouse state.
    virtual void valueChanged(CDrawContext* context, CControl* control) = 0;
};

class CControl : public CView {
public:
    CControl(const CRect& size, CControlListener* listener = nullptr, int tag = 0,
             CBitmap* background = nullptr);

    virtual void setValue(float newValue);
    virtual float getValue() const { return value; }
    void setMin(float v) { vmin = v; }
    float getMin() const { return vmin; }
    void setMax(float v) { vmax = v; }
    float getMax() const { return vmax; }
    void setDefaultValue(float v) { defaultValue = v; }
    float getDefaultValue() const { return defaultValue; }
    void setTag(int newTag) { tag = newTag; }
    int getTag() const { return tag; }
    void setListener(CControlListener* newListener) { listener = newListener; }
    CControlListener* getListener() const { return listener; }

    // Dirty also while the value differs from the one last drawn.
    void setDirty(bool state = true) override;
    bool isDirty() const override;

    // An edit gesture of the host for parameter `tag` (through the frame's editor).
    void beginEdit();
    void endEdit();

protected:
    // Tells the listener, with `context` (a frame context is made when it is null).
    void notifyListener(CDrawContext* context);

    CControlListener* listener;
    int tag;
    float value = 0.0f;
    float oldValue = 0.0f;
    float vmin = 0.0f;
    float vmax = 1.0f;
    float defaultValue = 0.5f;
};
