// SPDX-License-Identifier: GPL-2.0-or-later
// Dragging from the browser lists onto the keyboard in one window: the messages that pass between them,
// what lands in the user bank through the editor's slot operations, the icon that follows the pointer,
// and the drags that must change nothing.
#include "PanelFixture.h"

#include "editor/controls/DragMessage.h"
#include "editor/controls/DragSource.h"

#include <algorithm>
#include <string>

namespace {

namespace layout = panel::layout;

const panel::NameFields kDragNames(24, "Loop");

// The lower panel with a content list of sub-categories, a sample list and the keyboard, which takes
// drags from both lists and calls the stand-in for the editor.
struct DragPanel {
    explicit DragPanel(std::uint8_t contentKind = kItemSubCategory)
        : content(p.makeList(layout::kContentList, 6, contentKind, kDragNames)),
          samples(p.makeList(layout::kSampleList, 12, kItemSample, kDragNames)), keyboard(p.makeKeyboard()) {
        keyboard->setDragSources(content, samples);
        keyboard->setHooks(editor.hooks());
    }
    // Content row r and sample row r (three to a line), where a press picks them.
    static CPoint contentRow(int r) { return {60, 431 + 18 * r + 9}; }
    static CPoint sampleRow(int r) { return {180 + 100 * (r % 3) + 50, 431 + 13 * (r / 3) + 6}; }
    // Press at `from`, pass `via`, let go at `to` with `modifiers` held.
    void drag(CPoint from, std::vector<CPoint> via, CPoint to, int modifiers = 0) {
        p.input.press(from, kLButton);
        for (CPoint at : via) {
            p.input.move(at);
        }
        p.input.move(to);
        p.input.release(to, modifiers);
        p.run();
    }
    std::vector<int> keyStates() const {
        std::vector<int> states;
        for (const KeyButton* key : p.keys) {
            states.push_back(key->getKeyState());
        }
        return states;
    }

    panel::Panel p;
    panel::EditorStandIn editor;
    BrowserList* content;
    BrowserList* samples;
    KeyboardView* keyboard;
};

std::vector<int> filledFrom(int first, int count) {
    std::vector<int> states(layout::kKeyCount, kKeyEmpty);
    for (int i = first; i < first + count; ++i) {
        states[static_cast<std::size_t>(i)] = kKeyFilled;
    }
    return states;
}

// A view that takes every drag and keeps what it was sent.
struct DropTarget : CView {
    using CView::CView;
    struct Received {
        std::uint32_t code;
        CPoint at;
        int kind;
        int index;
        const ListItem* items;
        CPoint drop;
    };
    std::intptr_t notify(CView*, const void* message) override {
        const auto* m = static_cast<const DragMessage*>(message);
        Received r{m->code, {m->x, m->y}, m->kind, -1, nullptr, {}};
        if (m->code == kDragDrop) {
            r.index = m->data->index;
            r.items = m->data->items;
            r.drop = {m->dropX, m->dropY};
        }
        received.push_back(r);
        return 1;
    }
    std::vector<Received> received;
};

} // namespace

TEST(DragToKeyboard, ASubCategoryDroppedAnywhereFillsTheUserBankFromKeyZero) {
    const CPoint drops[] = {{470, 400}, {215, 375}, {300, 380}};
    for (const CPoint drop : drops) {
        SCOPED_TRACE(testing::Message() << drop.x << "," << drop.y);
        DragPanel d;
        d.drag(DragPanel::contentRow(1), {{70, 470}, {200, 420}}, drop);
        const std::vector<panel::EditorStandIn::Placed> placed = {
            {24, 7, 1, 0}, {25, 7, 1, 1}, {26, 7, 1, 2}, {27, 7, 1, 3}, {28, 7, 1, 4}};
        EXPECT_EQ(d.editor.placed, placed);
        EXPECT_TRUE(d.editor.copied.empty());
        EXPECT_EQ(d.keyStates(), filledFrom(0, 5));
        // The press selected the row; the drag is no double-click.
        EXPECT_EQ(d.p.events.kinds(), std::vector<int>{BrowserList::kClickSelect});
    }
}

TEST(DragToKeyboard, ASampleDroppedOnAKeyCopiesItsRowIntoThatKeysSlot) {
    const struct {
        std::uint8_t kind;
        int row;
        CPoint drop;
        int key;
    } cases[] = {
        {kItemSample, 4, {285, 400}, 7},         // a white key
        {kItemSample, 11, {292, 380}, 8},        // a black key, in the upper band
        {kItemSamplePlaying, 2, {475, 390}, 23}, // a sample whose note is held drops the same
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "row " << c.row);
        DragPanel d;
        d.samples->setItemKind(c.row, c.kind);
        d.drag(DragPanel::sampleRow(c.row), {{300, 420}}, c.drop);
        const std::vector<panel::EditorStandIn::Copied> copied = {{24 + c.key, c.row}};
        EXPECT_EQ(d.editor.copied, copied);
        EXPECT_TRUE(d.editor.placed.empty());
        EXPECT_EQ(d.keyStates(), filledFrom(c.key, 1));
    }
}

TEST(DragToKeyboard, ADragWithoutAnIconPictureStillDrops) {
    panel::Panel p;
    panel::EditorStandIn editor;
    panel::layout::ListLayout noIcon = layout::kLists[layout::kSampleList];
    noIcon.dragIcon = 0;
    BrowserList* samples =
        p.makeList(panel::kSampleRect, layout::kTagSampleList, noIcon, 12, kItemSample, kDragNames);
    KeyboardView* keyboard = p.makeKeyboard();
    keyboard->setDragSources(nullptr, samples);
    keyboard->setHooks(editor.hooks());
    p.input.press(DragPanel::sampleRow(5), kLButton);
    p.input.move({300, 420});
    p.input.move({285, 400});
    p.input.release({285, 400});
    p.run();
    const std::vector<panel::EditorStandIn::Copied> copied = {{31, 5}};
    EXPECT_EQ(editor.copied, copied);
}

TEST(DragToKeyboard, NoDragStartsWithinThreePixelsOfThePress) {
    const struct {
        CPoint offset;
        bool drags;
    } cases[] = {{{3, 0}, false}, {{0, -3}, false}, {{-3, 3}, false}, {{4, 0}, true}, {{0, -4}, true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.offset.x << "," << c.offset.y);
        DragPanel d;
        const int views = d.p.frame->getNbViews();
        int most = views;
        d.p.input.setObserver([&] { most = std::max(most, d.p.frame->getNbViews()); });
        CPoint at = DragPanel::sampleRow(4);
        const CPoint press = at;
        at.offset(c.offset.x, c.offset.y);
        d.drag(press, {}, at);
        EXPECT_EQ(most, c.drags ? views + 1 : views); // the icon is in the frame while it drags
        EXPECT_EQ(d.p.frame->getNbViews(), views);
        EXPECT_TRUE(d.editor.untouched());
    }
}

TEST(DragToKeyboard, ADragLetGoWhereNothingTakesItChangesNothing) {
    const struct {
        const char* what;
        std::uint8_t contentKind;
        CPoint from;
        CPoint to;
        int modifiers;
    } cases[] = {
        {"on its own list", kItemSubCategory, DragPanel::sampleRow(1), DragPanel::sampleRow(7), 0},
        {"on the other list", kItemSubCategory, DragPanel::sampleRow(1), DragPanel::contentRow(2), 0},
        {"outside the window, right of the keys", kItemSubCategory, DragPanel::sampleRow(1), {900, 390}, 0},
        {"outside the window, below", kItemSubCategory, DragPanel::sampleRow(1), {300, 900}, 0},
        {"above the drag area", kItemSubCategory, DragPanel::sampleRow(1), {300, 100}, 0},
        {"with Shift held", kItemSubCategory, DragPanel::sampleRow(1), {300, 400}, kShift},
        {"a category", kItemCategory, DragPanel::contentRow(1), {300, 400}, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        DragPanel d(c.contentKind);
        const int views = d.p.frame->getNbViews();
        d.drag(c.from, {{300, 420}, {300, 395}}, c.to, c.modifiers);
        EXPECT_TRUE(d.editor.untouched());
        EXPECT_EQ(d.keyStates(), filledFrom(0, 0));
        EXPECT_EQ(d.p.frame->getNbViews(), views);
    }
}

TEST(DragToKeyboard, ADropBetweenKeysChangesNothing) {
    // A keyboard with keys 0 and 4 only, 20 pixels apart.
    panel::Panel p;
    panel::EditorStandIn editor;
    BrowserList* samples = p.makeList(layout::kSampleList, 12, kItemSample, kDragNames);
    auto* keyboard = new KeyboardView(panel::kKeyboardRect, nullptr, layout::kTagKeyboard);
    keyboard->setDragSources(nullptr, samples);
    keyboard->setHooks(editor.hooks());
    KeyButton* key0 = p.makeKey(0);
    KeyButton* key4 = p.makeKey(4);
    keyboard->addKey(key0);
    keyboard->addKey(key4);
    p.frame->addView(keyboard);
    p.frame->addView(key0);
    p.frame->addView(key4);
    for (const CPoint drop : {CPoint(228, 400), CPoint(248, 400)}) {
        p.input.press(DragPanel::sampleRow(3), kLButton);
        p.input.move({300, 420});
        p.input.move(drop);
        p.input.release(drop);
        p.run();
    }
    const std::vector<panel::EditorStandIn::Copied> copied = {{28, 3}}; // only the drop on key 4
    EXPECT_EQ(editor.copied, copied);
    EXPECT_EQ(key0->getKeyState(), kKeyEmpty);
    EXPECT_EQ(key4->getKeyState(), kKeyFilled);
}

TEST(DragMessages, OverFollowsThePointerInTheAreaAndDropTellsWhereItStartedAndEnded) {
    panel::Panel p;
    BrowserList* samples = p.makeList(layout::kSampleList, 12, kItemSample, kDragNames);
    auto* target = new DropTarget(CRect(190, 370, 481, 420));
    p.frame->addView(target);
    const CPoint press = DragPanel::sampleRow(2);
    p.input.press(press, kLButton);
    p.input.move({300, 400});
    p.input.move({900, 390}); // beyond the area's right edge (481): kept at 480
    p.input.move({300, 10});  // above its top (370)
    p.input.release({250, 380});
    p.run();
    const std::vector<CPoint> overs = {{300, 400}, {480, 390}, {300, 370}, {250, 380}};
    ASSERT_EQ(target->received.size(), overs.size() + 1);
    for (std::size_t i = 0; i < overs.size(); ++i) {
        EXPECT_EQ(target->received[i].code, kDragOver) << i;
        EXPECT_EQ(target->received[i].at, overs[i]) << i;
        EXPECT_EQ(target->received[i].kind, kItemSample) << i;
    }
    const DropTarget::Received& drop = target->received.back();
    EXPECT_EQ(drop.code, kDragDrop);
    EXPECT_EQ(drop.at, press);
    EXPECT_EQ(drop.drop, CPoint(250, 380));
    EXPECT_EQ(drop.index, 2);
    EXPECT_EQ(drop.items, samples->getItems());
}

TEST(DragIcon, ShowsTheAcceptFrameOverTheKeyboardAndTheRefuseFrameElsewhere) {
    DragPanel d;
    const CBitmap* film = d.p.bitmaps[kuvaro::kBitmapDragIcon];
    const int frameHeight = layout::kLists[layout::kSampleList].dragIconFrameHeight;
    // The screen under the icon centred on `at`, compared with a film frame where the film is opaque.
    auto showsFrame = [&](CPoint at, int frameIndex) {
        int compared = 0;
        int equal = 0;
        for (int y = 0; y < frameHeight; ++y) {
            for (int x = 0; x < film->getWidth(); ++x) {
                std::uint32_t pixel;
                if (panel::opaqueAt(film, x, frameIndex * frameHeight + y, pixel)) {
                    ++compared;
                    equal +=
                        d.p.screenAt(at.x - film->getWidth() / 2 + x, at.y - frameHeight / 2 + y) == pixel;
                }
            }
        }
        return compared > 0 && equal == compared;
    };
    const CPoint overKeys(300, 400);
    const CPoint overList(300, 480);
    // What the window shows after each scripted step, in order, without repeats. A step's picture is
    // taken before the views answer it, so the icon is looked for at both places.
    std::vector<std::string> shown;
    d.p.input.setObserver([&] {
        std::string now;
        for (const auto& [at, name] : {std::pair(overList, "list"), std::pair(overKeys, "keys")}) {
            if (showsFrame(at, 0)) {
                now += std::string("accepted over the ") + name;
            }
            if (showsFrame(at, 1)) {
                now += std::string("refused over the ") + name;
            }
        }
        if (!now.empty() && (shown.empty() || shown.back() != now)) {
            shown.push_back(now);
        }
    });
    d.drag(DragPanel::sampleRow(4), {overList, overList, overKeys, overKeys, overList}, overList);
    const std::vector<std::string> expected = {"refused over the list", "accepted over the keys",
                                               "refused over the list"};
    EXPECT_EQ(shown, expected);
    // After the release the icon is gone and the window shows what it shows without it.
    EXPECT_FALSE(showsFrame(overList, 0) || showsFrame(overList, 1));
    const kuvaro::Pixmap after = d.p.input.getScreen();
    d.p.frame->redraw();
    d.p.frame->present();
    const CRect iconArea(overList.x - 8, overList.y - 8, overList.x + 8, overList.y + 8);
    for (int y = iconArea.top; y < iconArea.bottom; ++y) {
        for (int x = iconArea.left; x < iconArea.right; ++x) {
            ASSERT_EQ(after.at(x, y), d.p.screenAt(x, y)) << x << "," << y;
        }
    }
}
