// SPDX-License-Identifier: GPL-2.0-or-later
// A test window with one of each toolkit control on the editor's artwork, at the places the editor uses:
// switches, the activity light, text fields, menus (one with a sub-menu), a text display, the splash, a
// film and the expand bar. The editor's own controls are drawn by ControlsGallery.
#pragma once

#include "toolkit/AEffGUIEditor.h"
#include "toolkit/CControl.h"

class CBitmap;
class COnOffButton;

namespace kuvaro {

class GalleryEditor : public AEffGUIEditor, public CControlListener {
public:
    // `expanded` builds the 579-pixel window with the lower panel.
    explicit GalleryEditor(bool expanded);
    ~GalleryEditor() override;

    bool open(void* parentWindow) override;
    void close() override;
    void valueChanged(CDrawContext* context, CControl* control) override;

    // The filter switch (tag 7), for tests that click it.
    COnOffButton* filterSwitch() const { return filter; }
    int changes() const { return changeCount; }
    int lastTag() const { return lastChangedTag; }
    float lastValue() const { return lastChangedValue; }

private:
    bool expanded;
    CBitmap* bitmaps[21] = {};
    COnOffButton* filter = nullptr;
    int changeCount = 0;
    int lastChangedTag = -1;
    float lastChangedValue = 0.0f;
};

} // namespace kuvaro
