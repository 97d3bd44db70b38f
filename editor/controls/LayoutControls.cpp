// SPDX-License-Identifier: GPL-2.0-or-later
#include "editor/controls/LayoutControls.h"

#include "editor/controls/BitmapButton.h"
#include "editor/controls/BrowserList.h"
#include "editor/controls/Fader.h"
#include "editor/controls/KeyButton.h"
#include "editor/controls/KeyboardView.h"
#include "editor/controls/MenuField.h"
#include "toolkit/BitmapSet.h"
#include "toolkit/CBitmap.h"
#include "toolkit/CTextEdit.h"

namespace kuvaro {

namespace {

// Builds the editor's controls from their layout table entries. Each maker shifts the entry's
// rectangle by `offset`, picks bitmaps out of the set by the entry's index and returns an object
// made with new, which the caller still has to attach. Where a control paints window background
// under itself, it gets the unmoved corner as its back offset, so it shows the same piece of
// background wherever it is placed. The keyboard is built in passes, because the white keys need
// pointers to black keys that must exist by then, and unlinkKeys() undoes those links.
CRect moved(CRect rect, CPoint offset) {
    rect.offset(offset.x, offset.y);
    return rect;
}

} // namespace

BitmapButton* makeLayoutSwitch(const layout::SwitchLayout& settings, CControlListener* listener,
                               const BitmapSet& bitmaps, CPoint offset) {
    CBitmap* film = bitmaps[settings.bitmap];
    // The film stacks two states, so one state is half its height: a film 40 pixels high gives 20.
    // A missing bitmap gives a height of 0 instead of a null dereference.
    auto* button = new BitmapButton(moved(layout::switchRect(settings), offset), listener, settings.tag, film,
                                    film ? film->getHeight() / 2 : 0, layout::kSwitchFrameCount,
                                    layout::kSwitchFrameFactor, layout::kSwitchDivisor, true);
    button->setTransparency(true);
    return button;
}

MenuField* makeLayoutMenu(const layout::MenuLayout& settings, CControlListener* listener,
                          const BitmapSet& bitmaps, CPoint offset) {
    auto* menu = new MenuField(moved(settings.rect, offset), listener, settings.tag,
                               bitmaps[layout::kFrameBackground], nullptr, layout::kMenuStyle);
    // The corner comes from the table's rectangle and not the moved one, since it is a position in
    // the background bitmap.
    menu->setBackOffset(settings.rect.topLeft());
    menu->setFont(layout::kMenuFont);
    menu->setFontColor(layout::kMenuFontColour);
    for (int i = 0; i < settings.entryCount; ++i) {
        menu->addEntry(settings.entries[i]);
    }
    return menu;
}

Fader* makeLayoutFader(const layout::FaderLayout& settings, CControlListener* listener,
                       const BitmapSet& bitmaps, CPoint offset) {
    // Kept unmoved because it serves twice: shifted as the fader's rectangle, and as it stands for
    // the corner in the background. The two travel rows are vertical positions, so they take only
    // offset.y.
    const CRect place = layout::faderRect(settings);
    return new Fader(moved(place, offset), listener, settings.tag, layout::kFaderTravelTop + offset.y,
                     layout::kFaderTravelBottom + offset.y, bitmaps[layout::kFaderHandle],
                     bitmaps[layout::kFrameBackground], place.topLeft());
}

CTextEdit* makeLayoutTextField(const layout::TextFieldLayout& settings, CControlListener* listener,
                               const BitmapSet& bitmaps, CPoint offset) {
    auto* field = new CTextEdit(moved(settings.rect, offset), listener, settings.tag, settings.initialText,
                                bitmaps[layout::kFrameBackground], 0);
    field->setBackOffset(settings.rect.topLeft());
    field->setFont(layout::kTextFieldFont);
    field->setFontColor(layout::kTextFieldFontColour);
    field->setBackColor(layout::kTextFieldBackColour);
    return field;
}

BrowserList* makeLayoutList(int which, CControlListener* listener, const BitmapSet& bitmaps, CPoint offset) {
    // Any `which` other than kContentList takes the sample list's view, but the same number also
    // indexes kLists below, so it has to be a valid list index.
    const layout::ViewLayout& view =
        *layout::viewLayout(which == layout::kContentList ? layout::kTagContentList : layout::kTagSampleList);
    // A copy, so that moving the rectangles leaves the shared table as it is for the next call.
    layout::ListLayout settings = layout::kLists[which];
    // An empty scroll bar rectangle is passed on unchanged.
    if (!settings.scrollBar.isEmpty()) {
        settings.scrollBar = moved(settings.scrollBar, offset);
    }
    settings.dragArea = moved(settings.dragArea, offset);
    auto* list = new BrowserList(moved(view.rect, offset), listener, view.tag, settings,
                                 layout::kListFillColour, layout::kListThumbColour, bitmaps);
    list->setBackground(bitmaps[view.bitmap]);
    list->setBackOffset(view.rect.topLeft());
    list->setTransparency(true);
    return list;
}

LayoutKeyboard makeLayoutKeyboard(CControlListener* listener, const BitmapSet& bitmaps, CPoint offset) {
    LayoutKeyboard made;
    // Stores the key under its own index and gives it the tag kTagFirstKey + i, so index and tag
    // can be worked out from each other.
    const auto makeKey = [&](int i) {
        const layout::KeyGeometry geometry = layout::keyGeometry(i);
        auto* key = new KeyButton(moved(geometry.rect, offset), listener, layout::kTagFirstKey + i,
                                  bitmaps[geometry.bitmap]);
        key->setColumn(geometry.column);
        key->setTransparency(true);
        key->setMouseEnabled(false);
        made.keys[static_cast<std::size_t>(i)] = key;
    };
    // A negative index means there is no such neighbour. An index whose key is not made yet gives
    // null as well, so links may be set only after both colours are made.
    const auto keyOrNull = [&](int i) { return i >= 0 ? made.keys[static_cast<std::size_t>(i)] : nullptr; };
    for (int i = 0; i < layout::kKeyCount; ++i) {
        if (!layout::isBlackKey(i)) {
            makeKey(i);
        }
    }
    made.view = new KeyboardView(moved(layout::viewLayout(layout::kTagKeyboard)->rect, offset), listener,
                                 layout::kTagKeyboard);
    for (int i = 0; i < layout::kKeyCount; ++i) {
        if (layout::isBlackKey(i)) {
            makeKey(i);
            made.view->addKey(made.keys[static_cast<std::size_t>(i)]);
        }
    }
    // Has to be the last pass: all black keys exist now, and adding the white ones here puts them
    // behind the black ones in the hit list.
    for (int i = 0; i < layout::kKeyCount; ++i) {
        if (layout::isBlackKey(i)) {
            continue;
        }
        KeyButton* key = made.keys[static_cast<std::size_t>(i)];
        const layout::KeyNeighbours links = layout::keyNeighbours(i);
        key->setWhiteNeighbours(keyOrNull(links.previousWhite), keyOrNull(links.nextWhite));
        key->setLeftBlack(keyOrNull(links.leftBlack));
        key->setRightBlack(keyOrNull(links.rightBlack));
        made.view->addKey(key);
    }
    return made;
}

// Calls into every key that is not null, so it has to run before the first of them is deleted.
// Empty slots are skipped; the view's own hit list is not touched.
void unlinkKeys(const LayoutKeyboard& keyboard) {
    for (KeyButton* key : keyboard.keys) {
        if (key) {
            key->setWhiteNeighbours(nullptr, nullptr);
            key->setLeftBlack(nullptr);
            key->setRightBlack(nullptr);
        }
    }
}

} // namespace kuvaro
