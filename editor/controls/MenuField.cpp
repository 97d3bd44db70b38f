// SPDX-License-Identifier: GPL-2.0-or-later
#include "editor/controls/MenuField.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace {

// A null text is not a separator, so such an entry counts as choosable.
bool isSeparatorText(const char* text) {
    return text && std::strcmp(text, "-") == 0;
}

} // namespace

MenuField::MenuField(const CRect& size, CControlListener* listener, int tag, CBitmap* background,
                     CBitmap* openBackground, int style)
    : COptionMenu(size, listener, tag, background, openBackground, style) {}

bool MenuField::addEntry(const char* text, int index) {
    if (!COptionMenu::addEntry(text, index)) {
        return false;
    }
    // Counted only once the base class has accepted the entry; a refused one must leave entryCount
    // as it was.
    entryCount += isSeparatorText(text) ? 0 : 1;
    return true;
}

bool MenuField::addEntry(COptionMenu* subMenu, const char* title) {
    // An entry that opens a sub-menu is never a separator, whatever its title.
    if (!COptionMenu::addEntry(subMenu, title)) {
        return false;
    }
    ++entryCount;
    return true;
}

bool MenuField::removeEntry(int index) {
    // Asked before the removal, because afterwards the index no longer stands for the removed
    // entry.
    const bool separator = isSeparator(index);
    if (!COptionMenu::removeEntry(index)) {
        return false;
    }
    entryCount -= separator ? 0 : 1;
    return true;
}

bool MenuField::removeAllEntry() {
    COptionMenu::removeAllEntry();
    entryCount = 0;
    return true;
}

void MenuField::setDrawText(bool on) {
    // The field draws the current entry's text from the entries themselves, so switching on needs no
    // more than a redraw to show it.
    drawText = on;
    setDirty();
    redraw();
}

// With entries A, -, B, C, entryCount is 3: B (index 2) has place 1 and gives 0.5, C (index 3) has
// place 2 and gives 1.
float MenuField::getNormValue() const {
    const int current = getCurrent();
    if (entryCount < 2 || current < 0 || isSeparator(current)) {
        return 0.0f;
    }
    int place = 0;
    for (int i = 0; i < current; ++i) {
        place += isSeparator(i) ? 0 : 1;
    }
    return static_cast<float>(place) / static_cast<float>(entryCount - 1);
}

void MenuField::setNormValue(float v) {
    if (entryCount < 1) {
        return;
    }
    // NaN is caught first, since std::clamp would hand it through and its conversion to int is
    // undefined.
    const double limited = std::isnan(v) ? 0.0 : std::clamp(static_cast<double>(v), 0.0, 1.0);
    // The 0.01 keeps a value of 1 on the last place: with three choosable entries 2.99 x 1
    // truncates to 2. A value of 0.5 gives 1.495 and so place 1, the entry for which getNormValue
    // returns 0.5.
    int place = static_cast<int>((entryCount - 0.01) * limited);
    for (int i = 0; i < getNbEntries(); ++i) {
        if (isSeparator(i)) {
            continue;
        }
        // Counts down over choosable entries only, reaching 0 at the wanted one.
        if (place-- == 0) {
            if (i != getCurrent()) {
                setCurrent(i);
            }
            return;
        }
    }
}

void MenuField::draw(CDrawContext* context) {
    if (drawText) {
        COptionMenu::draw(context);
    } else {
        // Nothing is painted, yet the dirty mark is cleared as after a real draw, so the hidden
        // field doesn't stay due for one.
        setDirty(false);
    }
}
