// SPDX-License-Identifier: GPL-2.0-or-later
// The editor's window, built from the layout tables in creation order: each view with its bitmap, tag and
// settings; upper-panel views go into the frame as they are made, lower-panel ones into the panel group.
#include "editor/OSEditor.h"

#include "editor/StretchFieldText.h"
#include "editor/controls/AboutSplash.h"
#include "editor/controls/BitmapButton.h"
#include "editor/controls/BrowserList.h"
#include "editor/controls/Fader.h"
#include "editor/controls/KeyButton.h"
#include "editor/controls/KeyboardView.h"
#include "editor/controls/LayoutControls.h"
#include "editor/controls/LoopDisplay.h"
#include "editor/controls/MenuField.h"
#include "instrument/Instrument.h"
#include "record/SlotParameters.h"
#include "toolkit/CBitmap.h"
#include "toolkit/COnOffButton.h"
#include "toolkit/CParamDisplay.h"
#include "toolkit/CTextEdit.h"

#include <algorithm>
#include <cstdio>
#include <vector>

namespace kuvaro {

namespace {

// A catalogue name field as a text: fields are terminated by the reader, this keeps it so whatever comes.
struct NameText {
    // The precision stops the read after kNameSize characters, so a field filled to its last byte
    // without a NUL is still read within bounds, and the one extra byte in `text` leaves room for
    // the terminator. `field` must not be null. The buffer dies with the object: where a temporary
    // is passed as an argument below, that is the end of the statement.
    explicit NameText(const char* field) { std::snprintf(text, sizeof text, "%.*s", kNameSize, field); }
    char text[kNameSize + 1];
};

// Callback for the category display. The value is ignored and the text is asked from the editor at
// each call, through the `this` that createCategoryDisplay registers as `owner`. `text` must have
// room for 256 characters; a longer category text is cut.
void showCategoryText(float, char* text, void* owner) {
    std::snprintf(text, 256, "%s", static_cast<const OSEditor*>(owner)->getCategoryText());
}

} // namespace

// The row order of kViews matters. The content list has to come before the sample list, both lists
// before the keyboard that takes them as drag sources, and the category display before the menu
// lying over it. The frame and the bitmaps must exist by now.
void OSEditor::createViews() {
    for (const layout::ViewLayout& view : layout::kViews) {
        switch (view.kind) {
        case layout::ViewKind::display:
            createDisplay(view);
            break;
        case layout::ViewKind::switchButton:
            createSwitch(view);
            break;
        case layout::ViewKind::menu:
            createMenu(view);
            break;
        case layout::ViewKind::fader:
            createFader(view);
            break;
        case layout::ViewKind::textField:
            createTextField(view);
            break;
        case layout::ViewKind::browserList:
            createList(view);
            break;
        case layout::ViewKind::categoryDisplay:
            createCategoryDisplay(view);
            break;
        case layout::ViewKind::categoryMenu:
            createCategoryMenu(view);
            break;
        case layout::ViewKind::activityLight:
            createActivityLight(view);
            break;
        case layout::ViewKind::keyboard:
            createKeyboard(view);
            break;
        case layout::ViewKind::expandBar:
            createExpandBar(view);
            break;
        case layout::ViewKind::about:
            createAbout(view);
            break;
        }
    }
    // The lower panel is attached in this order: the keyboard before its keys (a drag finds the keyboard
    // first), then the switches, the output menu and the two lists.
    lowerPanel.add(keyboard);
    // createKeyboard leaves the keys unattached, since it passes just the keyboard itself to
    // place.
    for (KeyButton* key : keys) {
        lowerPanel.add(key);
    }
    // The index into kSwitches is the same number createSwitch used as view.detail, so each lower
    // switch needs its row in kViews; without one, this would add whatever pointer the slot in
    // `buttons` held before.
    for (int i = 0; i < layout::kSwitchCount; ++i) {
        if (layout::kSwitches[i].panel == layout::Panel::lower) {
            lowerPanel.add(buttons[static_cast<std::size_t>(i)]);
        }
    }
    // The menu and the lists are added without looking at their panel, so their table rows must
    // say lower: otherwise place would already have put them into the frame. Any other kind of
    // view marked lower needs a line here too, or it is made and not attached.
    lowerPanel.add(outputMenu);
    lowerPanel.add(contentList);
    lowerPanel.add(sampleList);
}

void OSEditor::place(CView* view, bool lowerPanelView) {
    // Lower-panel views are only made here; the group takes them once all exist.
    if (!lowerPanelView) {
        frame->addView(view);
    }
}

void OSEditor::createDisplay(const layout::ViewLayout& view) {
    display = new LoopDisplay(view.rect, this, view.tag, layout::kDisplay, bitmaps);
    // A slot number left from an earlier window is dropped here. Code that wants to keep the
    // selection across a rebuild has to set it again after the display is made.
    selectedSlot = -1;
    place(display, view.panel == layout::Panel::lower);
}

void OSEditor::createSwitch(const layout::ViewLayout& view) {
    const layout::SwitchLayout& settings = layout::kSwitches[view.detail];
    BitmapButton* button = makeLayoutSwitch(settings, this, bitmaps);
    buttons[static_cast<std::size_t>(view.detail)] = button;
    // A radio button is reached through its group and stays out of paramViews, whatever its tag.
    // With group -1 and tag 3 the button becomes paramViews[3]; with group 0 and tag 3 it joins
    // radioGroups[0] instead. A tag outside 0 to kParamsPerSlot - 1 leaves the button in `buttons`
    // alone.
    if (settings.radioGroup >= 0) {
        radioGroups[static_cast<std::size_t>(settings.radioGroup)].add(button);
    } else if (settings.tag >= 0 && settings.tag < kParamsPerSlot) {
        paramViews[static_cast<std::size_t>(settings.tag)] = button;
    }
    // The panel comes from the switch's own settings, not from the view row, because createViews
    // tests that same field when it fills the lower panel. Using two different sources could
    // attach a button twice or not at all.
    place(button, settings.panel == layout::Panel::lower);
}

void OSEditor::createMenu(const layout::ViewLayout& view) {
    const layout::MenuLayout& settings = layout::kMenus[view.detail];
    MenuField* menu = makeLayoutMenu(settings, this, bitmaps);
    switch (view.detail) {
    case layout::kQuantizeMenu:
        quantizeMenu = menu;
        break;
    case layout::kFilterTypeMenu:
        filterTypeMenu = menu;
        break;
    case layout::kSlopeMenu:
        slopeMenu = menu;
        break;
    // Any detail without a case of its own lands here. A further menu needs its own case, or it
    // would replace outputMenu and be attached to the lower panel in its place.
    default:
        outputMenu = menu;
        break;
    }
    // The quantize menu's value is a choice among its entries, not the parameter's: it is handled apart.
    if (view.detail != layout::kQuantizeMenu) {
        // The tag is used as an index without a check, unlike in createSwitch, so these menus must
        // carry slot parameter tags.
        paramViews[static_cast<std::size_t>(settings.tag)] = menu;
    }
    place(menu, settings.panel == layout::Panel::lower);
}

void OSEditor::createFader(const layout::ViewLayout& view) {
    const layout::FaderLayout& settings = layout::kFaders[view.detail];
    Fader* fader = makeLayoutFader(settings, this, bitmaps);
    // A Control-click gives the value a slot gets with its sample.
    fader->setDefaultValue(kSlotDefaults[settings.tag]);
    // Kept twice: by row for code that goes through the faders, and by parameter tag for code that
    // has a parameter's number. The tag must be a valid index for both kSlotDefaults and
    // paramViews.
    faders[static_cast<std::size_t>(view.detail)] = fader;
    paramViews[static_cast<std::size_t>(settings.tag)] = fader;
    place(fader, view.panel == layout::Panel::lower);
}

void OSEditor::createTextField(const layout::ViewLayout& view) {
    const layout::TextFieldLayout& settings = layout::kTextFields[view.detail];
    CTextEdit* field = makeLayoutTextField(settings, this, bitmaps);
    // The callback's user pointer is a plain void*, hence the cast; convertFieldText turns it back
    // to const and just reads the entry. For an integer field, a typed "12.7" gives 12, is limited
    // to the field's range and, if 12 lies within it, is shown as "12". A tempo typed as "120,5"
    // comes back as "120.50" under the same condition.
    field->setTextEditConvert(convertFieldText, const_cast<layout::TextFieldLayout*>(&settings));
    switch (view.detail) {
    case layout::kTempoField:
        tempoEdit = field;
        break;
    case layout::kSemitoneField:
        semitoneEdit = field;
        break;
    default:
        centsEdit = field;
        break;
    }
    place(field, view.panel == layout::Panel::lower);
}

void OSEditor::createList(const layout::ViewLayout& view) {
    BrowserList* list = makeLayoutList(view.detail, this, bitmaps);
    if (view.detail == layout::kContentList) {
        contentList = list;
        // This is why the content list is made first: creating the sample list can set
        // browseCategory, and the content list would then start with sub-categories instead of the
        // categories.
        if (browseCategory == -1) {
            showCategories();
        } else {
            showSubCategories(browseCategory);
        }
    } else {
        sampleList = list;
        if (browseCategory == -1) {
            // Before the user browses, the list shows the browse bank's sub-category: the rows are its slots.
            const Catalogue& catalogue = plugin->content().catalogue();
            const int c = plugin->content().browseCategory();
            const int u = plugin->content().browseSubCategory();
            // If the catalogue lacks this pair, browseCategory stays -1 and showSamples is called
            // with -1, which it has to accept.
            if (catalogue.subCategory(c, u)) {
                browseCategory = c;
                browseSubCategory = u;
            }
        }
        showSamples(browseCategory, browseSubCategory);
    }
    place(list, view.panel == layout::Panel::lower);
}

void OSEditor::createCategoryDisplay(const layout::ViewLayout& view) {
    categoryDisplay = new CParamDisplay(view.rect, bitmaps[view.bitmap], 0);
    categoryDisplay->setBackOffset(view.rect.topLeft());
    categoryDisplay->setFont(layout::kCategoryDisplayFont);
    categoryDisplay->setFontColor(layout::kCategoryDisplayFontColour);
    categoryDisplay->setBackColor(layout::kCategoryDisplayBackColour);
    categoryDisplay->setHoriAlign(kLeftText);
    categoryDisplay->setStringConvert(showCategoryText, this);
    // The number carries no meaning, as showCategoryText does not look at it.
    categoryDisplay->setValue(1.0f);
    place(categoryDisplay, view.panel == layout::Panel::lower);
}

void OSEditor::createCategoryMenu(const layout::ViewLayout& view) {
    // Checked by the browse position (refreshCategoryText), not by the menu's own value, which no choice
    // changes: the choices are the sub-menus'.
    categoryMenu = new MenuField(view.rect, this, view.tag, bitmaps[view.bitmap], nullptr, 0);
    categoryMenu->setBackOffset(view.rect.topLeft());
    categoryMenu->setFontColor(layout::kMenuFontColour);
    categoryMenu->setFont(layout::kCategoryMenuFont);
    // The category display under it shows through.
    categoryMenu->setDrawText(false);
    // The filling reads the menu's rectangle through the member, so categoryMenu has to be
    // assigned before this call.
    fillCategoryMenu();
    place(categoryMenu, view.panel == layout::Panel::lower);
}

void OSEditor::fillCategoryMenu() {
    const Catalogue& catalogue = plugin->content().catalogue();
    const CRect area = categoryMenu->getViewSize();
    for (int c : sortedCategories()) {
        const CategoryRecord* category = catalogue.category(c);
        // The tag carries the catalogue's category number, so the sorted order of the rows does
        // not matter when a choice is decoded: the third entry of category 3 arrives as tag
        // kTagCategoryMenu + 3 with index 2. Other views' tags must stay clear of this range.
        auto* subMenu = new COptionMenu(area, this, layout::kTagCategoryMenu + c, nullptr, nullptr, 0);
        for (int u = 0; u < category->subCategoryCount; ++u) {
            const SubCategoryRecord* sub = catalogue.subCategory(c, u);
            // Every sub-category keeps its place, so that a choice's index is its number.
            subMenu->addEntry(sub ? NameText(sub->name).text : "");
        }
        categoryMenu->addEntry(subMenu, NameText(category->name).text);
        // Gives up the reference held since `new`; from here the entry in categoryMenu keeps the
        // sub-menu.
        subMenu->forget();
    }
}

void OSEditor::createActivityLight(const layout::ViewLayout& view) {
    activityLight = new COnOffButton(view.rect, this, view.tag, bitmaps[view.bitmap]);
    // The light is an on/off button used as an indicator, so a click must not toggle it.
    activityLight->setMouseEnabled(false);
    place(activityLight, view.panel == layout::Panel::lower);
}

void OSEditor::createKeyboard(const layout::ViewLayout& view) {
    const LayoutKeyboard made = makeLayoutKeyboard(this, bitmaps);
    keyboard = made.view;
    keys = made.keys;
    // Hands over the pointers as they are now, so both lists must already belong to this window.
    keyboard->setDragSources(contentList, sampleList);
    keyboard->setHooks(keyboardHooks());
    place(keyboard, view.panel == layout::Panel::lower);
}

// The lambdas capture nothing and find the editor through `owner`, so the hooks are valid as long
// as the editor lives. browseCategory is read at each call, which lets the keyboard follow the
// user's browsing instead of seeing the value from its creation.
KeyboardHooks OSEditor::keyboardHooks() {
    KeyboardHooks hooks;
    hooks.owner = this;
    hooks.placeSample = [](void* owner, int slot, int category, int subCategory, int sample) {
        static_cast<OSEditor*>(owner)->placeSample(slot, category, subCategory, sample);
    };
    hooks.placeSlotCopy = [](void* owner, int slot, int from) {
        static_cast<OSEditor*>(owner)->placeSlotCopy(slot, from);
    };
    hooks.browseCategory = [](void* owner) { return static_cast<OSEditor*>(owner)->browseCategory; };
    hooks.sampleCount = [](void* owner, int category, int subCategory) {
        return static_cast<OSEditor*>(owner)->sampleCount(category, subCategory);
    };
    return hooks;
}

void OSEditor::createExpandBar(const layout::ViewLayout& view) {
    // The bar's place depends on whether the window is expanded, so view.rect is not used for it.
    expandBar = new COnOffButton(expanded ? layout::kExpandBarExpanded : layout::kExpandBarCollapsed, this,
                                 view.tag, bitmaps[view.bitmap]);
    expandBar->setTransparency(true);
    place(expandBar, view.panel == layout::Panel::lower);
}

void OSEditor::createAbout(const layout::ViewLayout& view) {
    auto* about = new AboutSplash(view.rect, this, view.tag, bitmaps[view.bitmap], layout::kAboutArtwork,
                                  layout::kAboutOrigin);
    // kAboutLines must have at least kLineCount entries.
    for (int line = 0; line < AboutSplash::kLineCount; ++line) {
        const layout::AboutTextLine& text = layout::kAboutLines[line];
        about->setTextLine(line, text.position.x, text.position.y, text.text, text.size, text.colour,
                           text.shadow, text.outline);
    }
    aboutAreas[static_cast<std::size_t>(view.detail)] = about;
    place(about, view.panel == layout::Panel::lower);
}

} // namespace kuvaro
