// SPDX-License-Identifier: GPL-2.0-or-later
#include "editor/controls/LayoutKeyboard.h"

#include "editor/EditorLayout.h"
#include "editor/controls/KeyButton.h"
#include "editor/controls/KeyboardView.h"
#include "toolkit/BitmapSet.h"

namespace kuvaro {

namespace {

// Builds the on-screen keyboard from the layout's key geometry and hands back the view together
// with its keys, none of them attached. White keys, view and black keys are made in that order,
// and a last pass links the white keys, when every key they can point to exists. unlinkKeys()
// clears those pointers again before the keys are deleted.
CRect moved(CRect rect, CPoint offset) {
    rect.offset(offset.x, offset.y);
    return rect;
}

} // namespace

LayoutKeyboard makeLayoutKeyboard(CControlListener* listener, const BitmapSet& bitmaps, CPoint offset) {
    LayoutKeyboard made;
    const auto makeKey = [&](int i) {
        const layout::KeyGeometry geometry = layout::keyGeometry(i);
        auto* key = new KeyButton(moved(geometry.rect, offset), listener, layout::kTagFirstKey + i,
                                  bitmaps[geometry.bitmap]);
        key->setColumn(geometry.column);
        key->setTransparency(true);
        key->setMouseEnabled(false);
        made.keys[static_cast<std::size_t>(i)] = key;
    };
    const auto keyOrNull = [&](int i) { return i >= 0 ? made.keys[static_cast<std::size_t>(i)] : nullptr; };
    for (int i = 0; i < layout::kKeyCount; ++i) {
        if (!layout::isBlackKey(i)) {
            makeKey(i);
        }
    }
    // The view's place and tag come from the table entry of the keyboard kind. The table has to
    // hold one, as the loops below use made.view without a test.
    for (const layout::ViewLayout& view : layout::kViews) {
        if (view.kind == layout::ViewKind::keyboard) {
            made.view = new KeyboardView(moved(view.rect, offset), listener, view.tag);
        }
    }
    for (int i = 0; i < layout::kKeyCount; ++i) {
        if (layout::isBlackKey(i)) {
            makeKey(i);
            made.view->addKey(made.keys[static_cast<std::size_t>(i)]);
        }
    }
    for (int i = 0; i < layout::kKeyCount; ++i) {
        if (layout::isBlackKey(i)) {
            continue;
        }
        KeyButton* key = made.keys[static_cast<std::size_t>(i)];
        // Neighbours come as key indices, negative where there is none, as at the ends of the
        // keyboard; keyOrNull() turns those into null.
        const layout::KeyNeighbours links = layout::keyNeighbours(i);
        key->setWhiteNeighbours(keyOrNull(links.previousWhite), keyOrNull(links.nextWhite));
        key->setLeftBlack(keyOrNull(links.leftBlack));
        key->setRightBlack(keyOrNull(links.rightBlack));
        made.view->addKey(key);
    }
    return made;
}

void unlinkKeys(const LayoutKeyboard& keyboard) {
    // The array may have null entries, for instance in a LayoutKeyboard that was never filled.
    for (KeyButton* key : keyboard.keys) {
        if (key) {
            key->setWhiteNeighbours(nullptr, nullptr);
            key->setLeftBlack(nullptr);
            key->setRightBlack(nullptr);
        }
    }
}

} // namespace kuvaro
