// SPDX-License-Identifier: GPL-2.0-or-later
// A menu standing for a value: it counts its choosable entries (separators "-" are not counted), so that
// the current entry can be read and set as a 0..1 value spread over them. It may also stay invisible and
// only take the clicks, letting a display under it show (the category menu). All operations CT.
#pragma once

#include "toolkit/COptionMenu.h"

class MenuField : public COptionMenu {
public:
    MenuField(const CRect& size, CControlListener* listener, int tag, CBitmap* background = nullptr,
              CBitmap* openBackground = nullptr, int style = 0);

    // Adding and removing entries keeps entryCount.
    bool addEntry(const char* text, int index = -1) override;
    bool addEntry(COptionMenu* subMenu, const char* title) override;
    bool removeEntry(int index) override;
    bool removeAllEntry() override;

    // Whether the menu draws its current entry's text; switching it on takes the current entry up again.
    // Redraws.
    void setDrawText(bool on);
    // The current entry's place among the choosable ones / (entryCount - 1); 0 with fewer than two
    // choosable entries or when no choosable entry is current.
    float getNormValue() const;
    // Makes choosable entry trunc((entryCount - 0.01) x v) current; v is limited to 0..1 (NaN counts as 0);
    // nothing happens without choosable entries.
    void setNormValue(float v);

    int getEntryCount() const { return entryCount; }
    bool getDrawText() const { return drawText; }
    void draw(CDrawContext* context) override;

private:
    int entryCount = 0;
    bool drawText = true;
};
