// SPDX-License-Identifier: GPL-2.0-or-later
#include "tools/gallery/GalleryEditor.h"

#include "resources/BitmapIds.h"
#include "toolkit/CBitmap.h"
#include "toolkit/CMovieBitmap.h"
#include "toolkit/COnOffButton.h"
#include "toolkit/COptionMenu.h"
#include "toolkit/CParamDisplay.h"
#include "toolkit/CSplashScreen.h"
#include "toolkit/CTextEdit.h"

#include <cstdio>
#include <vector>

namespace kuvaro {

namespace {

// The text converter for the category display. It ignores the value it is given and writes a fixed
// 18-character text and its terminator.
void categoryText(float, char* text, void*) {
    std::snprintf(text, 256, "%s", "Drums / Breakbeats");
}

} // namespace

// Only sets the window size; the bitmaps and views are made in open(), which applies the same
// choice of height to the frame.
GalleryEditor::GalleryEditor(bool expanded) : expanded(expanded) {
    rect = CRect(0, 0, 535, expanded ? 579 : 394);
}

GalleryEditor::~GalleryEditor() {
    close();
}

// Loads the artwork, makes the frame, then fills it from small tables. Controls given this object
// as their listener report to valueChanged(). Order matters where views overlap: the later one
// lies on top.
bool GalleryEditor::open(void* parentWindow) {
    AEffGUIEditor::open(parentWindow);
    // Resources 128 to 148 fill the 21 places of the array. The references made here are given
    // back in close().
    for (int i = 0; i < 21; ++i) {
        bitmaps[i] = new CBitmap(128 + i);
        bitmaps[i]->setTransparentColor(kMagentaCColor);
    }
    CBitmap* const* b = bitmaps;
    // Turns a resource id into an array place: 128 gives 0 and 148 gives 20. Ids outside that
    // range must not be passed.
    const auto bitmap = [b](int id) { return b[id - 128]; };
    const int height = expanded ? 579 : 394;
    frame = new CFrame(CRect(0, 0, 535, height), parentWindow, this);
    frame->setBackground(bitmap(kBitmapBackground));

    const struct {
        int tag;
        int x;
        int y;
        int id;
        float value;
    } switches[] = {{7, 128, 154, kBitmapSwitch, 0},          {5, 26, 272, kBitmapSwitch, 1},
                    {5, 69, 272, kBitmapSwitch, 0},           {6, 112, 272, kBitmapSwitch, 0},
                    {12, 155, 272, kBitmapSwitch, 1},         {367, 199, 216, kBitmapProcessSwitch, 0},
                    {368, 155, 215, kBitmapSwitch, 0},        {377, 52, 411, kBitmapBackSwitch, 0},
                    {363, 56, 378, kBitmapProgramSwitch, 0},  {364, 82, 378, kBitmapProgramSwitch, 0},
                    {365, 108, 378, kBitmapProgramSwitch, 0}, {366, 134, 378, kBitmapProgramSwitch, 1}};
    for (const auto& s : switches) {
        // Rows below y = 360 belong to the lower panel. The collapsed window keeps the switches at
        // 272 but skips those at 378 and 411, where its expand bar begins at 362.
        if (!expanded && s.y > 360) {
            continue;
        }
        CBitmap* film = bitmap(s.id);
        // The film holds the off and on pictures one above the other, so the button is half as
        // high as the film: 40 pixels of film make a 20-pixel button.
        auto* button = new COnOffButton(CRect(s.x, s.y, s.x + film->getWidth(), s.y + film->getHeight() / 2),
                                        this, s.tag, film);
        button->setTransparency(true);
        button->setValue(s.value);
        frame->addView(button);
        // Tag 7 occurs once in the table, at y = 154, so the filter switch is found in both window
        // heights.
        if (s.tag == 7) {
            filter = button;
        }
    }

    const struct {
        CRect size;
        int tag;
        std::vector<const char*> entries;
        // Counted from zero with the "-" entry included: 5 in the first menu is "1/8".
        int current;
    } menus[] = {
        {CRect(196, 274, 229, 291), 13, {"off", "-", "1 bar", "1/2", "1/4", "1/8", "1/16", "1/32"}, 5},
        {CRect(127, 85, 161, 102), 8, {"low", "high", "band", "notch"}, 0},
        {CRect(127, 121, 161, 138), 9, {"12db", "24db"}, 1},
        {CRect(163, 380, 183, 389), 14, {"1+2", "3+4", "5+6", "7+8"}, 0}};
    for (const auto& m : menus) {
        if (!expanded && m.size.top > 360) {
            continue;
        }
        auto* menu = new COptionMenu(m.size, this, m.tag, bitmap(kBitmapBackground), nullptr, kCheckStyle);
        // The offset equals the menu's own position, so it paints the same piece of background
        // that lies beneath it. The fields and the category display below do likewise.
        menu->setBackOffset(m.size.topLeft());
        menu->setFont(kNormalFontVerySmall);
        menu->setFontColor(kBlackCColor);
        for (const char* entry : m.entries) {
            menu->addEntry(entry);
        }
        menu->setCurrent(m.current);
        frame->addView(menu);
    }

    const struct {
        CRect size;
        int tag;
        const char* text;
    } fields[] = {{CRect(23, 219, 56, 230), 374, "120.00"},
                  {CRect(71, 219, 96, 230), 372, "0"},
                  {CRect(115, 219, 140, 230), 373, "0"}};
    // These need no height test: they lie at y = 219, inside both windows.
    for (const auto& f : fields) {
        auto* field = new CTextEdit(f.size, this, f.tag, f.text, bitmap(kBitmapBackground), 0);
        field->setBackOffset(f.size.topLeft());
        field->setFont(kNormalFontVerySmall);
        field->setFontColor(kBlackCColor);
        field->setBackColor(kWhiteCColor);
        frame->addView(field);
    }

    auto* category = new CParamDisplay(CRect(23, 326, 227, 342), bitmap(kBitmapBackground), 0);
    category->setBackOffset(CPoint(23, 326));
    category->setFont(kNormalFont);
    category->setFontColor(kBlackCColor);
    category->setBackColor(kWhiteCColor);
    category->setHoriAlign(kLeftText);
    category->setStringConvert(categoryText);
    // The value does not affect the text, since categoryText ignores it.
    category->setValue(1.0f);
    frame->addView(category);
    // Covers the category display exactly. With kNoDrawStyle it paints nothing itself, so the text
    // beneath stays visible while this menu, added later, takes the clicks.
    auto* categories = new COptionMenu(CRect(23, 326, 227, 342), this, 430, bitmap(kBitmapBackground),
                                       nullptr, kCheckStyle | kNoDrawStyle);
    for (const char* name : {"Drums", "Bass"}) {
        // "Drums" shares tag 430 with the parent menu, while "Bass" has 431, so lastTag() cannot
        // tell a Drums choice from one in the parent.
        auto* sub =
            new COptionMenu(CRect(23, 326, 227, 342), this, name[0] == 'D' ? 430 : 431, nullptr, nullptr, 0);
        sub->addEntry("Breakbeats");
        sub->addEntry("Loops");
        categories->addEntry(sub, name);
        // Drops the creator's reference. This has to follow addEntry, after which the parent menu
        // holds the sub-menu.
        sub->forget();
    }
    frame->addView(categories);

    auto* light = new COnOffButton(CRect(21, 17, 45, 41), this, 379, bitmap(kBitmapActivityLight));
    // The light lies inside the first about area added below. With its mouse handling off, a click
    // there is left to the splash.
    light->setMouseEnabled(false);
    light->setValue(1.0f);
    frame->addView(light);

    if (expanded) {
        // Two pictures of 15 pixels each, matching the height of the rectangle. At y = 470 it
        // would fall outside the collapsed window.
        auto* drag = new CMovieBitmap(CRect(120, 470, 135, 485), nullptr, 0, 2, 15, bitmap(kBitmapDragIcon));
        drag->setTransparency(true);
        frame->addView(drag);
    }
    // Puts the 32-pixel bar at the bottom edge: 547 + 32 = 579, or 362 + 32 = 394.
    const int barTop = expanded ? 547 : 362;
    auto* bar = new COnOffButton(CRect(0, barTop, 535, barTop + 32), this, 378, bitmap(kBitmapExpandBar));
    bar->setTransparency(true);
    frame->addView(bar);

    const CRect aboutAreas[] = {{18, 15, 175, 59}, {350, 10, 520, 35}, {476, 308, 513, 355}};
    // Three click areas open the same splash in the same place. They are added last, so they lie
    // above the other views.
    for (const CRect& area : aboutAreas) {
        frame->addView(
            new CSplashScreen(area, this, 362, bitmap(kBitmapAbout), CRect(69, 26, 466, 348), CPoint(0, 0)));
    }
    frame->redraw();
    frame->present();
    return true;
}

// Deletes the frame before giving up the bitmaps its views use. Pointers are cleared and null ones
// skipped, so calling this again, or without open(), releases nothing twice.
void GalleryEditor::close() {
    delete frame;
    frame = nullptr;
    for (CBitmap*& bitmap : bitmaps) {
        if (bitmap) {
            bitmap->forget();
            bitmap = nullptr;
        }
    }
    AEffGUIEditor::close();
}

// Keeps only the latest change and a running count, which tests read through changes(), lastTag()
// and lastValue().
void GalleryEditor::valueChanged(CDrawContext*, CControl* control) {
    ++changeCount;
    lastChangedTag = control->getTag();
    lastChangedValue = control->getValue();
}

} // namespace kuvaro
