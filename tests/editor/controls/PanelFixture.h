// SPDX-License-Identifier: GPL-2.0-or-later
// The editor's lower panel in a headless window: the two browser lists and the keyboard with its 24 keys,
// built from the layout the way the editor builds them, on the real artwork. A Panel is a plain object, so
// a table of cases can make a fresh one per case.
#pragma once

#include "toolkit/ToolkitFixture.h"

#include "editor/EditorLayout.h"
#include "editor/controls/BrowserList.h"
#include "editor/controls/KeyButton.h"
#include "editor/controls/KeyboardView.h"
#include "editor/controls/LayoutControls.h"
#include "editor/controls/ListScrollBar.h"
#include "toolkit/BitmapSet.h"
#include "toolkit/CBitmap.h"

#include <array>
#include <cstdio>
#include <vector>

namespace panel {

namespace layout = kuvaro::layout;

// Names as the catalogue holds them: fixed fields of kItemNameSize bytes.
struct NameFields {
    NameFields(int count, const char* stem) : fields(static_cast<std::size_t>(count)) {
        for (int i = 0; i < count; ++i) {
            std::snprintf(fields[static_cast<std::size_t>(i)].data(), kItemNameSize, "%s %d", stem, i);
        }
    }
    const char* operator[](int i) const { return fields[static_cast<std::size_t>(i)].data(); }
    std::vector<std::array<char, kItemNameSize>> fields;
};

constexpr CRect kContentRect = layout::viewLayout(layout::kTagContentList)->rect;
constexpr CRect kSampleRect = layout::viewLayout(layout::kTagSampleList)->rect;
constexpr CRect kKeyboardRect = layout::viewLayout(layout::kTagKeyboard)->rect;

// Every notification of a list, with what the list says at that moment.
struct ListEvents : CControlListener {
    struct Call {
        BrowserList* list;
        int clickKind;
        int selected;
        int firstVisible;
        float value;
    };
    std::vector<Call> calls;
    void valueChanged(CDrawContext*, CControl* control) override {
        auto* list = dynamic_cast<BrowserList*>(control);
        ASSERT_NE(list, nullptr);
        calls.push_back(
            {list, list->getClickKind(), list->getSelected(), list->getFirstVisible(), list->getValue()});
    }
    std::vector<int> kinds() const {
        std::vector<int> k;
        for (const Call& c : calls) {
            k.push_back(c.clickKind);
        }
        return k;
    }
};

struct Panel {
    Panel()
        : frame(new CFrame(CRect(0, 0, layout::kWindowWidth, layout::kExpandedHeight), nullptr, nullptr)),
          input(*kuvaro::headlessBackendOf(frame)) {
        bitmaps.load(layout::kFirstBitmap, layout::kBitmapsLoaded, layout::kTransparentColour);
        frame->setBackground(bitmaps[layout::kFrameBackground]);
    }
    ~Panel() { delete frame; }
    Panel(const Panel&) = delete;
    Panel& operator=(const Panel&) = delete;

    // A list as the editor makes it, attached, with `count` items of one kind (index = row).
    BrowserList* makeList(int which, int count, std::uint8_t kind, const NameFields& names) {
        return fill(kuvaro::makeLayoutList(which, &events, bitmaps), count, kind, names);
    }
    // One with other settings or in another place.
    BrowserList* makeList(const CRect& rect, int tag, const layout::ListLayout& settings, int count,
                          std::uint8_t kind, const NameFields& names) {
        auto* list = new BrowserList(rect, &events, tag, settings, layout::kListFillColour,
                                     layout::kListThumbColour, bitmaps);
        list->setBackground(bitmaps[layout::kFrameBackground]);
        list->setBackOffset(rect.topLeft());
        list->setTransparency(true);
        return fill(list, count, kind, names);
    }
    // Gives the list its items, no selection, and attaches it.
    BrowserList* fill(BrowserList* list, int count, std::uint8_t kind, const NameFields& names) {
        for (int i = 0; i < count; ++i) {
            EXPECT_TRUE(list->addItem(names[i % static_cast<int>(names.fields.size())],
                                      static_cast<std::uint8_t>(i), kind));
        }
        list->setSelection(-1, 0);
        frame->addView(list);
        return list;
    }

    // The keyboard view and its keys: white keys made first, the black ones added to the hit list as
    // they are made, then the white keys linked and added; attached keyboard first, then keys 0..23.
    KeyboardView* makeKeyboard() {
        keyboard = new KeyboardView(kKeyboardRect, &keyEvents, layout::kTagKeyboard);
        for (int i = 0; i < layout::kKeyCount; ++i) {
            if (!layout::isBlackKey(i)) {
                keys[i] = makeKey(i);
            }
        }
        for (int i = 0; i < layout::kKeyCount; ++i) {
            if (layout::isBlackKey(i)) {
                keys[i] = makeKey(i);
                keyboard->addKey(keys[i]);
            }
        }
        for (int i = 0; i < layout::kKeyCount; ++i) {
            if (layout::isBlackKey(i)) {
                continue;
            }
            const layout::KeyNeighbours links = layout::keyNeighbours(i);
            keys[i]->setWhiteNeighbours(keyOrNull(links.previousWhite), keyOrNull(links.nextWhite));
            keys[i]->setLeftBlack(keyOrNull(links.leftBlack));
            keys[i]->setRightBlack(keyOrNull(links.rightBlack));
            keyboard->addKey(keys[i]);
        }
        frame->addView(keyboard);
        for (KeyButton* key : keys) {
            frame->addView(key);
        }
        return keyboard;
    }
    KeyButton* makeKey(int i) {
        const layout::KeyGeometry g = layout::keyGeometry(i);
        auto* key = new KeyButton(g.rect, &keyEvents, layout::kTagFirstKey + i, bitmaps[g.bitmap]);
        key->setColumn(g.column);
        key->setTransparency(true);
        return key;
    }
    KeyButton* keyOrNull(int i) const { return i >= 0 ? keys[i] : nullptr; }
    int keyIndex(const CControl* key) const {
        for (int i = 0; i < layout::kKeyCount; ++i) {
            if (keys[i] == key) {
                return i;
            }
        }
        return -1;
    }

    // Runs the script, then one more idle so that everything is drawn and shown.
    void run() {
        input.run(*frame);
        frame->idle();
    }
    std::uint32_t screenAt(int x, int y) const { return input.getScreen().at(x, y); }
    std::uint32_t screenAt(CPoint p) const { return screenAt(p.x, p.y); }

    CFrame* frame;
    kuvaro::HeadlessBackend& input;
    BitmapSet bitmaps;
    ListEvents events;
    RecordingListener keyEvents;
    KeyboardView* keyboard = nullptr;
    KeyButton* keys[layout::kKeyCount] = {};
};

// A recording stand-in for the editor's slot operations behind the keyboard's drops.
struct EditorStandIn {
    struct Placed {
        int slot, category, subCategory, sample;
        bool operator==(const Placed&) const = default;
    };
    struct Copied {
        int slot, from;
        bool operator==(const Copied&) const = default;
    };
    std::vector<Placed> placed;
    std::vector<Copied> copied;
    int category = 7;    // the category being browsed
    int sampleCount = 5; // of every sub-category

    kuvaro::KeyboardHooks hooks() {
        kuvaro::KeyboardHooks h;
        h.owner = this;
        h.placeSample = [](void* owner, int slot, int c, int u, int i) {
            static_cast<EditorStandIn*>(owner)->placed.push_back({slot, c, u, i});
        };
        h.placeSlotCopy = [](void* owner, int slot, int from) {
            static_cast<EditorStandIn*>(owner)->copied.push_back({slot, from});
        };
        h.browseCategory = [](void* owner) { return static_cast<EditorStandIn*>(owner)->category; };
        h.sampleCount = [](void* owner, int, int) { return static_cast<EditorStandIn*>(owner)->sampleCount; };
        return h;
    }
    bool untouched() const { return placed.empty() && copied.empty(); }
};

// The film pixel at (x, y), or nothing where the film is transparent.
inline bool opaqueAt(const CBitmap* film, int x, int y, std::uint32_t& pixel) {
    pixel = film->getPixmap().at(x, y);
    return (pixel | 0xFF000000u) != film->getTransparentColor().pixel();
}

// How many pixels of `rect` on the screen have exactly this colour.
inline int countColour(const Panel& p, const CRect& rect, std::uint32_t colour) {
    int n = 0;
    for (int y = rect.top; y < rect.bottom; ++y) {
        for (int x = rect.left; x < rect.right; ++x) {
            n += p.screenAt(x, y) == colour;
        }
    }
    return n;
}

// The pixel of `rect` with the most red and green: where text is drawn, the colour its ink comes closest to.
inline std::uint32_t mostInked(const Panel& p, const CRect& rect) {
    std::uint32_t best = 0;
    int bestLevel = -1;
    for (int y = rect.top; y < rect.bottom; ++y) {
        for (int x = rect.left; x < rect.right; ++x) {
            const CColor c = CColor::fromPixel(p.screenAt(x, y));
            if (c.red + c.green > bestLevel) {
                bestLevel = c.red + c.green;
                best = p.screenAt(x, y);
            }
        }
    }
    return best;
}

} // namespace panel
