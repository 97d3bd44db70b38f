// SPDX-License-Identifier: GPL-2.0-or-later
// A menu field: it shows its current entry's text and, on a click, opens a pop-up of its entries (which may
// reach beyond the editor's rectangle). An entry "-" is a separator; an entry may open a sub-menu. After a
// choice the chosen menu's value is the chosen entry's index (separators count as indices), and the
// listener hears of it with the menu that holds the entry as the control: the sub-menu's own listener, or
// else this menu's. With kCheckStyle the current entry is checked in the pop-up. CT.
#pragma once

#include "toolkit/CParamDisplay.h"
#include "toolkit/MenuPopup.h"

#include <string>
#include <vector>

class COptionMenu : public CParamDisplay {
public:
    COptionMenu(const CRect& size, CControlListener* listener, int tag, CBitmap* background = nullptr,
                CBitmap* openBackground = nullptr, int style = 0);
    ~COptionMenu() override;

    // Adds a text entry at `index` (-1 appends). False when the index is out of range.
    virtual bool addEntry(const char* text, int index = -1);
    // Appends an entry titled `title` that opens `subMenu` (the menu takes a reference on it).
    virtual bool addEntry(COptionMenu* subMenu, const char* title);
    virtual bool removeEntry(int index);
    virtual bool removeAllEntry();
    int getNbEntries() const { return static_cast<int>(entries.size()); }
    // Copies the entry's text (at most 256 bytes with its NUL); false for an index out of range.
    bool getEntry(int index, char* text) const;
    const char* getEntryText(int index) const;
    COptionMenu* getSubMenu(int index) const;
    bool isSeparator(int index) const;
    // The entry the value names, or -1 when it names none (beyond the entries, NaN, infinite).
    int getCurrent() const;
    bool setCurrent(int index);
    bool checkEntry(int index, bool checked);
    bool isCheckEntry(int index) const;
    // After a choice: the menu that held the chosen entry, and the index in it.
    COptionMenu* getLastItemMenu(int& index) const;

    void setValue(float newValue) override;
    void draw(CDrawContext* context) override;
    void mouse(CDrawContext* context, CPoint& where) override;
    // Opens the pop-up and returns at once: the choice reaches the listener when the user makes it (the
    // pop-up is a gesture of the frame). False when no pop-up opened (no frame, already open).
    bool popup();
    bool isOpen() const { return open; }

private:
    void chosen(const kuvaro::MenuChoice& choice, CDrawContext* context);

    struct Entry {
        std::string text;
        COptionMenu* subMenu = nullptr;
        bool checked = false;
    };
    std::vector<Entry> entries;
    CBitmap* openBackground;
    bool open = false;
    COptionMenu* lastMenu = nullptr;
    int lastIndex = -1;
};
