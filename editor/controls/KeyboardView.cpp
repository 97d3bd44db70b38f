// SPDX-License-Identifier: GPL-2.0-or-later
#include "editor/controls/KeyboardView.h"

#include "record/Program.h"
#include "editor/EditorLayout.h"
#include "editor/controls/BrowserList.h"
#include "editor/controls/DragMessage.h"
#include "editor/controls/KeyButton.h"
#include "toolkit/CDrawContext.h"
#include "toolkit/CFrame.h"
#include "toolkit/MouseTracker.h"

#include <algorithm>
#include <memory>

// Turns mouse drags over the on-screen keyboard into key presses and fills user bank slots with
// items dropped from the browser lists. Keys are registered with addKey, upper row first, and both
// mouse play and sample drops find their key through keyAt. A drag presses one key at a time and
// reports it to that key's own listener. Drops arrive in notify, which checks sender and message
// before the hooks change any slot. The view keeps plain pointers to keys and lists, so these must
// outlive their use here.
KeyboardView::KeyboardView(const CRect& size, CControlListener* listener, int tag)
    : CControl(size, listener, tag) {}

void KeyboardView::setDragSources(const BrowserList* content, const BrowserList* samples) {
    contentList = content;
    sampleList = samples;
}

bool KeyboardView::addKey(KeyButton* newKey) {
    if (!newKey || keyCount >= kMaxKeys) {
        return false;
    }
    const CRect& rect = newKey->getViewSize();
    // The first key added sets the height of the upper row, and keys of that height are counted as
    // upper. They must all be added before the others, since keyAt takes the first upperCount
    // entries as the upper row.
    if (keyCount == 0) {
        upperHeight = rect.height();
    }
    if (rect.height() == upperHeight) {
        ++upperCount;
    }
    left[keyCount] = rect.left - size.left;
    right[keyCount] = rect.right - size.left;
    key[keyCount++] = newKey;
    return true;
}

KeyboardView::Hit KeyboardView::keyAt(const CPoint& where) const {
    if (!size.pointInside(where)) {
        return {};
    }
    const int dx = where.x - size.left;
    const int dy = where.y - size.top;
    auto search = [&](int first, int end) -> KeyButton* {
        for (int i = first; i < end; ++i) {
            // Both edges count as inside, so where two keys share an edge the one added first
            // wins.
            if (left[i] <= dx && dx <= right[i]) {
                return key[i];
            }
        }
        return nullptr;
    };
    // Upper keys lie over the lower ones and are tried first; between them the search falls
    // through to the lower keys. The fraction is the depth within the key and becomes the
    // velocity: row 60 of a view 80 high gives 0.75 on a lower key.
    if (dy < upperHeight) {
        if (KeyButton* black = search(0, upperCount)) {
            return {black, static_cast<float>(dy) / static_cast<float>(upperHeight)};
        }
    }
    KeyButton* white = search(upperCount, keyCount);
    return {white, white ? static_cast<float>(dy) / static_cast<float>(size.height()) : 0.0f};
}

KeyButton* KeyboardView::keyOfSlot(int slot) const {
    for (int i = 0; i < keyCount; ++i) {
        if (kuvaro::layout::keySlot(key[i]->getTag()) == slot) {
            return key[i];
        }
    }
    return nullptr;
}

void KeyboardView::play(KeyButton* target, float velocity, CDrawContext* context) {
    target->setValue(velocity);
    target->redraw();
    // The value is set before this call, so the listener can read the velocity from the key; 0
    // means released.
    if (CControlListener* keyListener = target->getListener()) {
        keyListener->valueChanged(context, target);
    }
}

void KeyboardView::mouse(CDrawContext* context, CPoint&) {
    if (!frame || !(context->getMouseButtons() & kLButton)) {
        return;
    }
    // The key sounding now; the pointer slides from key to key while the button is held.
    auto current = std::make_shared<KeyButton*>(nullptr);
    MouseTracker::Steps steps;
    steps.moved = [this, current](MouseTracker& tracker, CDrawContext* step) {
        // Outside the view, or between keys, the current key goes on sounding until another is
        // reached or the button is released.
        if (!size.pointInside(tracker.where())) {
            return;
        }
        const Hit hit = keyAt(tracker.where());
        if (!hit.key || hit.key == *current) {
            return;
        }
        // The old key is released before the new one starts, so a slide does not leave two
        // sounding.
        if (*current) {
            play(*current, 0.0f, step);
        }
        *current = hit.key;
        play(hit.key, hit.fraction, step);
    };
    steps.released = [this, current](MouseTracker&, CDrawContext* step) {
        if (*current) {
            play(*current, 0.0f, step);
        }
    };
    frame->track(this, kLButton, std::move(steps));
}

bool KeyboardView::takes(int kind) {
    return kind == kItemSubCategory || kind == kItemSample || kind == kItemSamplePlaying;
}

std::intptr_t KeyboardView::notify(CView* sender, const void* message) {
    const auto* drag = static_cast<const DragMessage*>(message);
    if (!drag || drag->type != kDragMessageType || !sender) {
        return 0;
    }
    const BrowserList* list = nullptr;
    if (contentList && sender == contentList) {
        list = contentList;
    } else if (sampleList && sender == sampleList) {
        list = sampleList;
    }
    if (!list || !takes(drag->kind)) {
        return 0;
    }
    // Answered before the data is looked at, so the whole view shows as a target even where a
    // sample drop would be refused.
    if (drag->code == kDragOver) {
        return 1;
    }
    if (drag->code != kDragDrop || !drag->data || !drag->data->items) {
        return 0;
    }
    const DragData& data = *drag->data;
    // The index comes with the message and is checked against the sending list before it is used
    // to read an item.
    if (data.index < 0 || data.index >= list->getItemCount()) {
        return 0;
    }
    const ListItem& item = data.items[data.index];
    if (drag->kind == kItemSubCategory) {
        dropSubCategory(item.index);
        return 1;
    }
    return dropSample(CPoint(drag->dropX, drag->dropY), item.index) ? 1 : 0;
}

void KeyboardView::dropSubCategory(int subCategory) {
    const int category = hooks.browseCategory ? hooks.browseCategory(hooks.owner) : -1;
    const int count = hooks.sampleCount ? hooks.sampleCount(hooks.owner, category, subCategory) : 0;
    // The user bank has a slot for each sample a sub-category can hold.
    const int samples = std::clamp(count, 0, kuvaro::kBankSize);
    for (int i = 0; i < samples; ++i) {
        const int slot = kuvaro::kUserBankFirst + i;
        if (hooks.placeSample) {
            hooks.placeSample(hooks.owner, slot, category, subCategory, i);
        }
        // A slot without a key on screen is still filled, there is just nothing to redraw.
        if (KeyButton* filled = keyOfSlot(slot)) {
            filled->setKeyState(kKeyFilled);
            filled->redraw();
        }
    }
}

bool KeyboardView::dropSample(const CPoint& where, int from) {
    KeyButton* target = keyAt(where).key;
    const int slot = target ? kuvaro::layout::keySlot(target->getTag()) : -1;
    // Only user bank slots take a sample. The -1 for no key is refused here too, which is why
    // target can be used below without a null test.
    if (slot < kuvaro::kUserBankFirst || slot >= kuvaro::kUserBankFirst + kuvaro::kBankSize) {
        return false;
    }
    target->setKeyState(kKeyFilled);
    target->redraw();
    if (hooks.placeSlotCopy) {
        hooks.placeSlotCopy(hooks.owner, slot, from);
    }
    return true;
}
