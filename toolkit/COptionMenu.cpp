// SPDX-License-Identifier: GPL-2.0-or-later
#include "toolkit/COptionMenu.h"

#include "toolkit/CBitmap.h"
#include "toolkit/CDrawContext.h"
#include "toolkit/CFrame.h"
#include "toolkit/MenuPopup.h"

#include <cstring>

// Keeps a list of entries and runs the pop-up that picks one of them. popup hands the frame, this
// menu and its rectangle to openMenuPopup; the outcome comes back through chosen, which stores the
// index as the value of the menu that held the entry and then calls a listener. draw reads the
// value back through getCurrent to find its text. An entry with a sub-menu holds one reference on
// it, taken in addEntry and given back in removeEntry, and the open bitmap is held from
// construction to destruction.
COptionMenu::COptionMenu(const CRect& size, CControlListener* listener, int tag, CBitmap* background,
                         CBitmap* openBackground, int style)
    : CParamDisplay(size, background, style), openBackground(openBackground) {
    setListener(listener);
    setTag(tag);
    if (openBackground) {
        openBackground->remember();
    }
}

COptionMenu::~COptionMenu() {
    // Destroying the vector alone would leave the sub-menus' references held. In a destructor this
    // virtual call resolves to this class's own version.
    removeAllEntry();
    if (openBackground) {
        openBackground->forget();
    }
}

bool COptionMenu::addEntry(const char* text, int index) {
    // An index equal to the entry count is valid: with 3 entries both -1 and 3 append, while 4 and
    // -2 are refused.
    if (index < -1 || index > getNbEntries()) {
        return false;
    }
    Entry entry{text ? text : "", nullptr, false};
    if (index == -1) {
        entries.push_back(entry);
    } else {
        entries.insert(entries.begin() + index, entry);
    }
    setDirty();
    return true;
}

bool COptionMenu::addEntry(COptionMenu* subMenu, const char* title) {
    if (!subMenu || subMenu == this) {
        return false;
    }
    subMenu->remember();
    entries.push_back(Entry{title ? title : "", subMenu, false});
    setDirty();
    return true;
}

bool COptionMenu::removeEntry(int index) {
    if (index < 0 || index >= getNbEntries()) {
        return false;
    }
    // The reference goes back before the erase, which destroys the entry's pointer to the
    // sub-menu.
    if (COptionMenu* sub = entries[static_cast<std::size_t>(index)].subMenu) {
        sub->forget();
    }
    entries.erase(entries.begin() + index);
    setDirty();
    return true;
}

bool COptionMenu::removeAllEntry() {
    while (!entries.empty()) {
        removeEntry(getNbEntries() - 1);
    }
    return true;
}

bool COptionMenu::getEntry(int index, char* text) const {
    const char* entry = getEntryText(index);
    if (!entry || !text) {
        return false;
    }
    // strncpy pads with zeros up to 255 bytes, so the buffer needs room for 256 even when the
    // entry is short.
    std::strncpy(text, entry, 255);
    text[255] = 0;
    return true;
}

const char* COptionMenu::getEntryText(int index) const {
    return index >= 0 && index < getNbEntries() ? entries[static_cast<std::size_t>(index)].text.c_str()
                                                : nullptr;
}

COptionMenu* COptionMenu::getSubMenu(int index) const {
    return index >= 0 && index < getNbEntries() ? entries[static_cast<std::size_t>(index)].subMenu : nullptr;
}

bool COptionMenu::isSeparator(int index) const {
    const char* entry = getEntryText(index);
    // An entry titled "-" that opens a sub-menu is not a separator. An index out of range gives
    // null text and so false, which lets draw pass -1.
    return entry && std::strcmp(entry, "-") == 0 && !getSubMenu(index);
}

// The cast truncates toward zero: with 4 entries, 2.7 gives 2, -0.5 gives 0 and 4.0 gives -1.
int COptionMenu::getCurrent() const {
    // A value from a host may be NaN or huge; converting that to an index would be undefined.
    return value > -1.0f && value < static_cast<float>(getNbEntries()) ? static_cast<int>(value) : -1;
}

bool COptionMenu::setCurrent(int index) {
    if (index < 0 || index >= getNbEntries()) {
        return false;
    }
    setValue(static_cast<float>(index));
    return true;
}

bool COptionMenu::checkEntry(int index, bool checked) {
    if (index < 0 || index >= getNbEntries()) {
        return false;
    }
    entries[static_cast<std::size_t>(index)].checked = checked;
    return true;
}

bool COptionMenu::isCheckEntry(int index) const {
    if (index < 0 || index >= getNbEntries()) {
        return false;
    }
    return entries[static_cast<std::size_t>(index)].checked ||
           ((style & kCheckStyle) && index == getCurrent());
}

COptionMenu* COptionMenu::getLastItemMenu(int& index) const {
    index = lastIndex;
    return lastMenu;
}

void COptionMenu::setValue(float newValue) {
    value = newValue;
}

void COptionMenu::draw(CDrawContext* context) {
    const int current = getCurrent();
    const char* text = isSeparator(current) ? "" : getEntryText(current);
    drawText(context, text ? text : "", open && openBackground ? openBackground : background);
    setDirty(false);
}

void COptionMenu::mouse(CDrawContext* context, CPoint&) {
    if (!mouseEnabled || !(context->getMouseButtons() & (kLButton | kRButton))) {
        return;
    }
    popup();
}

bool COptionMenu::popup() {
    if (!frame || open) {
        return false;
    }
    // Set before the redraw so that draw picks the open bitmap; the result of openMenuPopup then
    // replaces it.
    open = true;
    redraw();
    // The tracker keeps this menu alive until the choice has been handled.
    open = kuvaro::openMenuPopup(
        *frame, *this, size,
        [this](const kuvaro::MenuChoice& choice, CDrawContext* context) { chosen(choice, context); });
    return open;
}

void COptionMenu::chosen(const kuvaro::MenuChoice& choice, CDrawContext* context) {
    open = false;
    redraw();
    // A null menu means no entry was chosen: the value stays as it was and no listener is called.
    if (!choice.menu) {
        return;
    }
    lastMenu = choice.menu;
    lastIndex = choice.index;
    // Only the menu holding the entry changes: choosing entry 2 of a sub-menu sets that sub-menu's
    // value to 2 and leaves this menu's value alone.
    choice.menu->setValue(static_cast<float>(choice.index));
    redraw();
    CControlListener* target = choice.menu->getListener() ? choice.menu->getListener() : listener;
    if (!target) {
        return;
    }
    if (context) {
        target->valueChanged(context, choice.menu);
    } else if (frame) {
        // Without a context from the caller, one on the frame's screen picture is made, so the
        // listener still gets one to draw with.
        CDrawContext own(frame, &frame->getScreenPicture());
        target->valueChanged(&own, choice.menu);
    }
}
