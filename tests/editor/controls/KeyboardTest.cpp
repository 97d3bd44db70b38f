// SPDX-License-Identifier: GPL-2.0-or-later
// The on-screen keyboard: which key lies under a point and how hard it is hit there, playing and sliding
// with the mouse, the keys' pictures in each state, and the drag messages the keyboard answers.
#include "PanelFixture.h"

#include "editor/controls/DragMessage.h"

namespace {

namespace layout = panel::layout;

// Film pixels that say where they come from: the shape column, the key state and pressed or not.
std::uint32_t cellColour(int column, int state, bool pressed) {
    // The column goes into the red byte, the state into green and the press into blue, so a wrong
    // pixel tells which cell was drawn instead. Column 40, state 2, pressed gives 0xFF2903AA.
    return 0xFF000000u | std::uint32_t(column + 1) << 16 | std::uint32_t(state + 1) << 8 |
           (pressed ? 0xAAu : 0x55u);
}

// Four key shapes of 20 columns lie side by side and three states of 72 rows lie one below the
// other, each with its released 36 rows above its pressed 36. The caller holds the new bitmap and
// gives it up with forget().
CBitmap* codedWhiteFilm() {
    auto* film = new CBitmap(80, 216);
    for (int y = 0; y < 216; ++y) {
        for (int x = 0; x < 80; ++x) {
            // Integer division rounds x down to the left edge of its shape: (45, 190) becomes
            // column 40, state 2, and pressed because 190 % 72 = 46.
            film->getPixmap().row(y)[x] = cellColour(x / 20 * 20, y / 72, y % 72 >= 36);
        }
    }
    return film;
}

// Cuts the film into six bands, released and pressed in turn for the three states; a height of 120
// gives bands of 20 rows. The height must be a multiple of 6, or the rows left over start a
// seventh, released band. The caller must forget() the film.
CBitmap* solidFilm(int width, int height, std::uint32_t released, std::uint32_t pressed) {
    auto* film = new CBitmap(width, height);
    const int keyHeight = height / 6;
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            film->getPixmap().row(y)[x] = (y / keyHeight) % 2 ? pressed : released;
        }
    }
    return film;
}

// Matches none of the film colours drawn over it, so a pixel that still has it was not painted.
constexpr std::uint32_t kUnder = 0xFF102030u;

} // namespace

// The fraction counts rows from the top of the key that was hit, over that key's own height. The
// same y therefore differs by key: 375 is 3 / 20 on a black key but 3 / 36 on a white one.
TEST(KeyboardHits, TheKeyUnderAPointAndTheVelocityThere) {
    panel::Panel p;
    KeyboardView* keyboard = p.makeKeyboard();
    EXPECT_EQ(keyboard->getKeyCount(), 24);
    EXPECT_EQ(keyboard->getUpperCount(), 10);
    EXPECT_EQ(keyboard->getUpperHeight(), 20);
    // The keyboard is (198, 372, 478, 408); black key 1 is (210, 372, 224, 392) over white keys 0 and 2.
    const struct {
        // The right and bottom edges lie outside: (477, 407) still hits the last key, while y 408
        // misses.
        CPoint at;
        int key; // -1: none
        float fraction;
    } cases[] = {
        {{215, 375}, 1, 3.0f / 20},  // the black key in the upper band...
        {{215, 400}, 0, 28.0f / 36}, // ...and the white key under it lower down
        {{222, 380}, 1, 8.0f / 20},  {{222, 395}, 2, 23.0f / 36},
        {{227, 375}, 2, 3.0f / 36}, // between two black keys the white key below answers
        {{250, 372}, 4, 0.0f},       {{477, 407}, 23, 35.0f / 36},
        {{197, 380}, -1, 0.0f},      {{300, 408}, -1, 0.0f},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.at.x << "," << c.at.y);
        const KeyboardView::Hit hit = keyboard->keyAt(c.at);
        EXPECT_EQ(p.keyIndex(hit.key), c.key);
        EXPECT_FLOAT_EQ(hit.fraction, c.fraction);
    }
}

// A click makes two calls from the same key, the press with its velocity and the release with 0.
// At the top row both values are 0, yet both calls are still expected.
TEST(KeyboardPlaying, AClickPlaysTheKeyWithTheVelocityOfTheHitPoint) {
    const struct {
        CPoint at;
        int key;
        float velocity;
    } cases[] = {
        {{250, 372}, 4, 0.0f}, // the very top: velocity 0, a note-off only
        {{250, 407}, 4, 35.0f / 36},
        {{215, 372}, 1, 0.0f},
        {{215, 391}, 1, 19.0f / 20},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.at.x << "," << c.at.y);
        // A new panel for each case, so that the recorded calls are those of this click alone.
        panel::Panel p;
        p.makeKeyboard();
        p.input.click(c.at);
        p.run();
        ASSERT_EQ(p.keyEvents.calls.size(), 2u);
        EXPECT_EQ(p.keyIndex(p.keyEvents.calls[0].control), c.key);
        EXPECT_EQ(p.keyEvents.calls[0].tag, layout::kTagFirstKey + c.key);
        EXPECT_FLOAT_EQ(p.keyEvents.calls[0].value, c.velocity);
        EXPECT_EQ(p.keyEvents.calls[1].control, p.keyEvents.calls[0].control);
        EXPECT_EQ(p.keyEvents.calls[1].value, 0.0f);
    }
}

TEST(KeyboardPlaying, SlidingAcrossTheKeysReleasesEachBeforeTheNextSounds) {
    panel::Panel p;
    p.makeKeyboard();
    p.input.press({200, 400});
    // This row would give 29 / 36, but the velocity is taken only on entering a key, so no call is
    // expected here.
    p.input.move({201, 401}); // the same key
    p.input.move({225, 400});
    p.input.move({300, 300}); // off the keyboard: key 2 keeps sounding
    // Key 2 is released only now, when the pointer reaches key 4, and before key 4 sounds.
    p.input.move({252, 400});
    p.input.release({252, 400});
    // A right-button press plays nothing.
    p.input.click({300, 400}, kRButton);
    p.run();
    const float v = 28.0f / 36;
    // Value v is a press and 0 a release. Each slid-over key must be released before the next
    // press, so two keys never sound together.
    const struct {
        int key;
        float value;
    } expected[] = {{0, v}, {0, 0.0f}, {2, v}, {2, 0.0f}, {4, v}, {4, 0.0f}};
    ASSERT_EQ(p.keyEvents.calls.size(), std::size(expected));
    for (std::size_t i = 0; i < std::size(expected); ++i) {
        EXPECT_EQ(p.keyIndex(p.keyEvents.calls[i].control), expected[i].key) << i;
        EXPECT_FLOAT_EQ(p.keyEvents.calls[i].value, expected[i].value) << i;
    }
    for (KeyButton* key : p.keys) {
        EXPECT_FALSE(key->isPressed());
    }
}

TEST(KeyPicture, AKeyDrawsTheFilmCellOfItsStateAndPress) {
    CBitmap* film = codedWhiteFilm();
    KeyButton key(CRect(0, 0, 20, 36), nullptr, layout::kTagFirstKey, film);
    // One frame holds both pictures of a state: 216 rows / 3 states = 72.
    EXPECT_EQ(key.getFrameHeight(), 72);
    key.setColumn(40);
    COffscreenContext picture(nullptr, 20, 36);
    for (int state : {kKeyEmpty, kKeyFilled, kKeyMarked}) {
        for (bool pressed : {false, true}) {
            SCOPED_TRACE(testing::Message() << "state " << state << (pressed ? " pressed" : ""));
            key.setKeyState(state);
            // There is no picture for values in between: 0.6 must draw the fully pressed cell.
            key.setValue(pressed ? 0.6f : 0.0f);
            key.draw(&picture);
            EXPECT_EQ(picture.getSurface().at(0, 0), cellColour(40, state, pressed));
            // Checking the opposite corner as well catches a cell that is too small or shifted.
            // State 1 pressed, for example, covers film rows 108 to 143.
            EXPECT_EQ(picture.getSurface().at(19, 35), cellColour(40, state, pressed));
        }
    }
    key.setKeyState(9); // out of range: the nearest state
    EXPECT_EQ(key.getKeyState(), kKeyMarked);
    film->forget();
}

TEST(KeyPicture, TheRealKeysInEachState) {
    panel::Panel p;
    p.makeKeyboard();
    for (int keyIndex : {0, 1}) {
        for (int state : {kKeyEmpty, kKeyFilled, kKeyMarked}) {
            for (bool pressed : {false, true}) {
                SCOPED_TRACE(testing::Message()
                             << "key " << keyIndex << " state " << state << " " << pressed);
                KeyButton* key = p.keys[keyIndex];
                key->setKeyState(state);
                key->setValue(pressed ? 1.0f : 0.0f);
                p.run();
                const layout::KeyGeometry g = layout::keyGeometry(keyIndex);
                const CBitmap* film = p.bitmaps[g.bitmap];
                // The released half of a frame comes first, so the pressed picture starts
                // keyHeight rows further down.
                const int keyHeight = g.frameHeight / 2;
                int compared = 0;
                for (int y = 0; y < keyHeight; ++y) {
                    for (int x = 0; x < g.rect.width(); ++x) {
                        std::uint32_t pixel;
                        // Black key 1 lies over white key 0's notch: compare only what it does not cover.
                        const CPoint at(g.rect.left + x, g.rect.top + y);
                        // Where the film is not opaque, the screen shows what lies beneath, so
                        // such pixels have no expected colour and are skipped too.
                        if ((keyIndex == 0 && p.keys[1]->getViewSize().pointInside(at)) ||
                            !panel::opaqueAt(film, g.column + x,
                                             state * g.frameHeight + pressed * keyHeight + y, pixel)) {
                            continue;
                        }
                        EXPECT_EQ(p.screenAt(at), pixel);
                        ++compared;
                    }
                }
                // Guards against a pass in which nearly every pixel was skipped. White key 0 has
                // at most 720 - 160 = 560 pixels to compare, black key 1 has 280.
                EXPECT_GT(compared, 100);
            }
        }
    }
}

// A released neighbour is not drawn by the white key, so the overlap then keeps the white film's
// colour; only a pressed one appears there.
TEST(KeyPicture, AWhiteKeyDrawsItsPressedBlackNeighboursOverItself) {
    const std::uint32_t white = 0xFFE0E0E0u;
    const std::uint32_t blackUp = 0xFF202020u;
    const std::uint32_t blackDown = 0xFF604000u;
    CBitmap* whiteFilm = solidFilm(80, 216, white, white);
    CBitmap* blackFilm = solidFilm(14, 120, blackUp, blackDown);
    const struct {
        const char* link;
        // Relative to a white key spanning 0 to 20, the right neighbour overlaps columns 12 to 19
        // and the left one columns 0 to 7. Each overlap point lies in its own strip.
        CRect black;
        CPoint overlap;
    } cases[] = {{"right", {12, 0, 26, 20}, {15, 5}}, {"left", {-6, 0, 8, 20}, {4, 5}}};
    for (const auto& c : cases) {
        for (bool pressed : {false, true}) {
            SCOPED_TRACE(testing::Message() << c.link << (pressed ? " pressed" : ""));
            KeyButton whiteKey(CRect(0, 0, 20, 36), nullptr, layout::kTagFirstKey, whiteFilm);
            KeyButton blackKey(c.black, nullptr, layout::kTagFirstKey + 1, blackFilm);
            if (c.link[0] == 'r') {
                whiteKey.setRightBlack(&blackKey);
            } else {
                whiteKey.setLeftBlack(&blackKey);
            }
            blackKey.setValue(pressed ? 0.5f : 0.0f);
            // Wider than the white key on purpose: (25, 5) is inside the right black key but past
            // the white key's edge, so it shows whether the clip held.
            COffscreenContext picture(nullptr, 40, 36, CColor::fromPixel(kUnder));
            // As the frame draws a view: clipped to it.
            picture.setClipRect(whiteKey.getViewSize());
            whiteKey.draw(&picture);
            EXPECT_EQ(picture.getSurface().at(c.overlap.x, c.overlap.y), pressed ? blackDown : white);
            EXPECT_EQ(picture.getSurface().at(c.overlap.x, 30), white); // below the black key
            EXPECT_EQ(picture.getSurface().at(25, 5), kUnder);          // nothing beyond the white key
        }
    }
    whiteFilm->forget();
    blackFilm->forget();
}

TEST(KeyPicture, AKeyWithoutAFilmDrawsNothingAndStillTakesHits) {
    KeyButton key(CRect(198, 372, 218, 408), nullptr, layout::kTagFirstKey, nullptr);
    EXPECT_EQ(key.getFrameHeight(), 0);
    key.setValue(1.0f);
    COffscreenContext picture(nullptr, 480, 410, CColor::fromPixel(kUnder));
    key.draw(&picture);
    EXPECT_EQ(picture.getSurface().at(200, 380), kUnder);
    // Declared after the key, so the keyboard is destroyed first and never outlives the key it
    // points to.
    KeyboardView keyboard(panel::kKeyboardRect, nullptr, layout::kTagKeyboard);
    EXPECT_TRUE(keyboard.addKey(&key));
    // Hits go by the key's rectangle, not by its film.
    EXPECT_EQ(keyboard.keyAt({205, 390}).key, &key);
    EXPECT_FALSE(keyboard.addKey(nullptr));
}

TEST(KeyboardMessages, OverIsAnsweredForWhatADropCanTakeFromTheLists) {
    panel::Panel p;
    const panel::NameFields names(4, "Item");
    BrowserList* content = p.makeList(layout::kContentList, 4, kItemSubCategory, names);
    BrowserList* samples = p.makeList(layout::kSampleList, 4, kItemSample, names);
    KeyboardView* keyboard = p.makeKeyboard();
    // The keyboard answers only for these two lists, which is why the stranger gets 0 even with a
    // sample kind.
    keyboard->setDragSources(content, samples);
    CView stranger(CRect(0, 0, 10, 10));
    const struct {
        std::uint32_t type;
        CView* sender;
        int kind;
        std::intptr_t answer;
    } cases[] = {
        {kDragMessageType, content, kItemCategory, 0},
        {kDragMessageType, content, kItemSubCategory, 1},
        {kDragMessageType, samples, kItemSample, 1},
        {kDragMessageType, samples, kItemSamplePlaying, 1},
        {kDragMessageType, samples, 7, 0},
        {kDragMessageType, &stranger, kItemSample, 0},
        {kDragMessageType, nullptr, kItemSample, 0},
        {fourCharCode("DRAX"), samples, kItemSample, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "kind " << c.kind);
        DragMessage over{c.type, kDragOver, 300, 400, c.kind, nullptr, {}, 0};
        EXPECT_EQ(keyboard->notify(c.sender, &over), c.answer);
    }
    EXPECT_EQ(keyboard->notify(samples, nullptr), 0);

    // Drops that name nothing the list holds place nothing.
    panel::EditorStandIn editor;
    keyboard->setHooks(editor.hooks());
    // The four items have indices 0 to 3, so 4 is just past the end and -1 just before the start.
    const DragData beyond{4, samples->getItems()};
    const DragData before{-1, samples->getItems()};
    // The cast gives all three entries one pointer type; a bare nullptr would keep the list's type
    // from being deduced.
    for (const DragData* data : {&beyond, &before, static_cast<const DragData*>(nullptr)}) {
        DragMessage drop{kDragMessageType, kDragDrop, 200, 440, kItemSample, data, {}, 400};
        drop.dropX = 300;
        EXPECT_EQ(keyboard->notify(samples, &drop), 0);
    }
    // A refused drop must leave both sides alone: no effect on the editor behind the hooks, and no
    // key marked as filled.
    EXPECT_TRUE(editor.untouched());
    for (KeyButton* key : p.keys) {
        EXPECT_EQ(key->getKeyState(), kKeyEmpty);
    }
}
