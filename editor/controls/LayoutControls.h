// SPDX-License-Identifier: GPL-2.0-or-later
// The editor's controls made from their entries in the layout tables (editor/EditorLayout.h), each with its
// bitmap, settings and place, moved by `offset` (the editor's window needs none; the gallery shows them
// elsewhere). Made, not attached; the backgrounds they draw under themselves stay those of their places in
// the window. Shared by the editor and the gallery. CT.
#pragma once

#include "editor/EditorLayout.h"
#include "toolkit/CGeometry.h"

#include <array>

class BitmapButton;
class BitmapSet;
class BrowserList;
class CControlListener;
class CTextEdit;
class Fader;
class KeyButton;
class KeyboardView;
class MenuField;

namespace kuvaro {

// A switch with its film of two states stacked, transparent.
BitmapButton* makeLayoutSwitch(const layout::SwitchLayout& settings, CControlListener* listener,
                               const BitmapSet& bitmaps, CPoint offset = {});
// A menu with its entries, over the window background, drawing its current entry.
MenuField* makeLayoutMenu(const layout::MenuLayout& settings, CControlListener* listener,
                          const BitmapSet& bitmaps, CPoint offset = {});
// A fader over the window background, its handle travelling between the layout's rows.
Fader* makeLayoutFader(const layout::FaderLayout& settings, CControlListener* listener,
                       const BitmapSet& bitmaps, CPoint offset = {});
// A text field with its initial text, black on white over the window background.
CTextEdit* makeLayoutTextField(const layout::TextFieldLayout& settings, CControlListener* listener,
                               const BitmapSet& bitmaps, CPoint offset = {});
// The content list or the sample list (layout::ListIndex), with its scroll bar and drag area moved along.
BrowserList* makeLayoutList(int which, CControlListener* listener, const BitmapSet& bitmaps,
                            CPoint offset = {});

// The keyboard view over the white keys and the 24 keys: the white keys made first, the black ones added
// to the view's hit list as they are made, then the white keys linked to their neighbours and added. Keys
// take no clicks of their own (the view does) and draw with the films' transparent colour.
struct LayoutKeyboard {
    KeyboardView* view = nullptr;
    std::array<KeyButton*, layout::kKeyCount> keys{};
};
LayoutKeyboard makeLayoutKeyboard(CControlListener* listener, const BitmapSet& bitmaps, CPoint offset = {});
// Drops every key's links to its neighbours, so that any key may be deleted first.
void unlinkKeys(const LayoutKeyboard& keyboard);

} // namespace kuvaro
