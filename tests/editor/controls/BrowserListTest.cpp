// SPDX-License-Identifier: GPL-2.0-or-later
// The browser lists: which cell a click selects, what the listener hears and in which order, scrolling by
// the wheel and by selection, the picture of a selection, and lists that are empty, full or hold names
// that fill their whole field.
#include "PanelFixture.h"

#include <cstring>
#include <memory>

namespace {

using panel::layout::kContentList;
using panel::layout::kSampleList;

const panel::NameFields kSampleNames(512, "Sample");

CPoint inList(const BrowserList* list, int x, int y) {
    return {list->getViewSize().left + x, list->getViewSize().top + y};
}

// The pixels of a one-column list in rect holding the sample name alone, with nothing selected.
std::vector<std::uint32_t> listPicture(const CRect& rect, const panel::layout::ListLayout& layout,
                                       const char* name) {
    panel::Panel p;
    const panel::NameFields none(1, "");
    BrowserList* list = p.makeList(rect, 1, layout, 0, kItemSample, none);
    list->addItem(name, 0, kItemSample);
    list->setSelection(-1, 0);
    p.run();
    std::vector<std::uint32_t> pixels;
    for (int y = rect.top; y < rect.bottom; ++y) {
        for (int x = rect.left; x < rect.right; ++x) {
            pixels.push_back(p.screenAt(x, y));
        }
    }
    return pixels;
}

} // namespace

TEST(BrowserListClicks, AClickSelectsTheItemOfItsCellAndTellsTheListener) {
    // The sample list is 3 x 8 cells of 100 x 13 (301 x 110), the content list 1 x 6 of 104 x 18.
    const struct {
        int list;
        int count;
        int firstVisible;
        CPoint at;    // from the list's top-left
        int selected; // -1: the click is ignored
    } cases[] = {
        {kSampleList, 30, 3, {250, 20}, 3 + 5}, // third column, second row: firstVisible + 5
        {kSampleList, 24, 0, {20, 5}, 0},       {kSampleList, 24, 0, {299, 103}, 23},
        {kSampleList, 24, 0, {300, 5}, -1},  // the pixel column right of the last cell
        {kSampleList, 24, 0, {50, 104}, -1}, // below the last row (8 x 13 = 104)
        {kSampleList, 20, 0, {250, 90}, -1}, // a cell without an item
        {kContentList, 10, 3, {10, 40}, 3 + 2}, {kContentList, 10, 4, {103, 107}, 9},
        {kContentList, 10, 0, {10, 108}, -1}, // 6 x 18 = 108
        {kContentList, 0, 0, {10, 5}, -1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "list " << c.list << " at " << c.at.x << "," << c.at.y);
        panel::Panel p;
        BrowserList* list = p.makeList(c.list, c.count, kItemSample, kSampleNames);
        list->setSelection(-1, c.firstVisible);
        ASSERT_EQ(list->getFirstVisible(), c.firstVisible);
        p.input.click(inList(list, c.at.x, c.at.y));
        p.run();
        EXPECT_EQ(list->getSelected(), c.selected);
        if (c.selected < 0) {
            EXPECT_TRUE(p.events.calls.empty());
            continue;
        }
        ASSERT_EQ(p.events.calls.size(), 1u);
        EXPECT_EQ(p.events.calls[0].clickKind, BrowserList::kClickSelect);
        EXPECT_EQ(p.events.calls[0].selected, c.selected);
        EXPECT_EQ(p.events.calls[0].value, static_cast<float>(c.selected));
    }
}

TEST(BrowserListClicks, ADoubleClickIsToldAfterTheSelectionOfTheSecondPress) {
    // The headless double-click time is 400 ms.
    const struct {
        const char* what;
        std::uint32_t interval;
        int secondRow;
        int presses;
        std::vector<int> kinds;
    } cases[] = {
        {"fast", 120, 1, 2, {0, 0, 2}},
        {"just in time", 400, 1, 2, {0, 0, 2}},
        {"too slow", 401, 1, 2, {0, 0}},
        {"another item", 120, 2, 2, {0, 0}},
        {"three presses make one double-click", 120, 1, 3, {0, 0, 2, 0}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        panel::Panel p;
        BrowserList* list = p.makeList(kContentList, 10, kItemCategory, kSampleNames);
        const std::uint32_t t0 = 1000;
        p.input.click(inList(list, 10, 18 + 5), kLButton, t0);
        for (int i = 1; i < c.presses; ++i) {
            p.input.click(inList(list, 10, (i == 1 ? c.secondRow : 1) * 18 + 5), kLButton,
                          t0 + static_cast<std::uint32_t>(i) * c.interval);
        }
        p.run();
        EXPECT_EQ(p.events.kinds(), c.kinds);
        EXPECT_EQ(list->getClickKind(), BrowserList::kClickSelect);
        if (c.kinds.size() == 3 && c.kinds[2] == BrowserList::kClickDouble) {
            EXPECT_EQ(p.events.calls[2].selected, 1);
        }
    }
}

TEST(BrowserListClicks, ARowIconClickIsToldAfterTheSelectionAndItsReleaseToo) {
    panel::Panel p;
    BrowserList* samples = p.makeList(kSampleList, 24, kItemSample, kSampleNames);
    BrowserList* content = p.makeList(kContentList, 6, kItemSubCategory, kSampleNames);
    // Presses a second apart, so that none is a double-click.
    p.input.click(inList(samples, 100 + 4, 5), kLButton, 1000); // on the icon of item 1
    p.input.click(inList(samples, 150, 5), kLButton, 2000);     // on its name
    p.input.click(inList(content, 4, 5), kLButton, 3000);       // a list without icons
    p.run();
    ASSERT_EQ(p.events.calls.size(), 5u);
    EXPECT_EQ(p.events.calls[0].list, samples);
    EXPECT_EQ(p.events.calls[0].clickKind, BrowserList::kClickSelect);
    EXPECT_EQ(p.events.calls[1].clickKind, BrowserList::kClickIcon);
    EXPECT_EQ(p.events.calls[1].selected, 1);
    // The preview lasts until the release, which the list tells as well.
    EXPECT_EQ(p.events.calls[2].clickKind, BrowserList::kClickIconReleased);
    EXPECT_EQ(p.events.calls[2].selected, 1);
    EXPECT_EQ(p.events.calls[3].clickKind, BrowserList::kClickSelect);
    EXPECT_EQ(p.events.calls[4].list, content);
    EXPECT_EQ(p.events.calls[4].clickKind, BrowserList::kClickSelect);
}

TEST(BrowserListScrolling, TheWheelScrollsARowAtATimeWithinTheItems) {
    const struct {
        int list;
        int count;
        int stepsDown;
        int firstAfterDown;
        int stepsUp;
        int firstAfterUp;
    } cases[] = {
        {kContentList, 10, 10, 4, 2, 2}, // 10 items in 6 rows stop at 4
        {kContentList, 6, 3, 0, 1, 0},       {kContentList, 0, 5, 0, 5, 0},
        {kContentList, 40, 200, 34, 300, 0}, // a flood of steps both ways
        {kSampleList, 24, 2, 0, 1, 0},       // the browse bank fits without scrolling
        {kSampleList, 30, 5, 6, 1, 3},       // two rows beyond the eight shown
        {kSampleList, 25, 5, 3, 1, 0},       // a last row with one item still comes into view
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "list " << c.list << " of " << c.count);
        panel::Panel p;
        BrowserList* list = p.makeList(c.list, c.count, kItemSample, kSampleNames);
        const CPoint middle = inList(list, 20, 50);
        for (int i = 0; i < c.stepsDown; ++i) {
            p.input.wheel(middle, -1.0f);
        }
        p.run();
        EXPECT_EQ(list->getFirstVisible(), c.firstAfterDown);
        for (int i = 0; i < c.stepsUp; ++i) {
            p.input.wheel(middle, 1.0f);
        }
        p.run();
        EXPECT_EQ(list->getFirstVisible(), c.firstAfterUp);
        if (ListScrollBar* bar = list->getScrollBar()) {
            EXPECT_EQ(bar->getValue(), static_cast<float>(c.firstAfterUp));
        }
        EXPECT_TRUE(p.events.calls.empty()); // scrolling selects nothing
    }
}

TEST(BrowserListScrolling, SelectingInAOneColumnListScrollsJustEnoughToShowTheItem) {
    const struct {
        int list;
        int firstVisible;
        int select;
        int firstAfter;
    } cases[] = {
        {kContentList, 0, 9, 4},                           // items 4..9 shown
        {kContentList, 4, 2, 2},  {kContentList, 2, 7, 2}, // already shown
        {kContentList, 0, 40, 0},                          // beyond the items: no selection, no scrolling
        {kSampleList, 0, 29, 0},                           // three columns never scroll to a selection
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "select " << c.select << " from " << c.firstVisible);
        panel::Panel p;
        BrowserList* list = p.makeList(c.list, c.list == kContentList ? 10 : 30, kItemSample, kSampleNames);
        list->setSelection(-1, c.firstVisible);
        list->select(c.select);
        EXPECT_EQ(list->getFirstVisible(), c.firstAfter);
        EXPECT_EQ(list->getSelected(), c.select < list->getItemCount() ? c.select : -1);
        if (ListScrollBar* bar = list->getScrollBar()) {
            EXPECT_EQ(bar->getValue(), static_cast<float>(c.firstAfter));
        }
    }
}

TEST(BrowserListLimits, EmptyAndFullListsAndIndicesBeyondTheItems) {
    panel::Panel p;
    BrowserList* list = p.makeList(kContentList, 0, kItemCategory, kSampleNames);
    list->setSelection(3, 7);
    EXPECT_EQ(list->getSelected(), -1);
    EXPECT_EQ(list->getFirstVisible(), 0);
    EXPECT_EQ(list->getItem(0), nullptr);
    ASSERT_NE(list->getScrollBar(), nullptr);
    EXPECT_EQ(list->getScrollBar()->getTotal(), 0);

    for (int i = 0; i < BrowserList::kMaxItems; ++i) {
        ASSERT_TRUE(list->addItem(kSampleNames[i], static_cast<std::uint8_t>(i), kItemCategory));
    }
    EXPECT_FALSE(list->addItem("one too many", 0, kItemCategory));
    EXPECT_EQ(list->getItemCount(), BrowserList::kMaxItems);
    EXPECT_EQ(list->getScrollBar()->getTotal(), BrowserList::kMaxItems);
    list->setSelection(700, 900);
    EXPECT_EQ(list->getSelected(), -1);
    EXPECT_EQ(list->getFirstVisible(), 506);
    list->select(511);
    EXPECT_EQ(list->getFirstVisible(), 506);
    list->select(0);
    EXPECT_EQ(list->getFirstVisible(), 0);
    list->setItemKind(600, kItemSamplePlaying);
    EXPECT_EQ(list->getItem(BrowserList::kMaxItems), nullptr);

    list->clearItems();
    EXPECT_EQ(list->getItemCount(), 0);
    EXPECT_EQ(list->getSelected(), -1);
    EXPECT_EQ(list->getScrollBar()->getTotal(), 0);
    p.input.click(inList(list, 10, 5));
    p.input.wheel(inList(list, 10, 5), -1.0f);
    p.run();
    EXPECT_TRUE(p.events.calls.empty());
    EXPECT_EQ(list->getFirstVisible(), 0);
}

TEST(BrowserListPicture, TheSelectedCellIsFilledWithItsNameInYellowAndOtherNamesWhite) {
    panel::Panel p;
    BrowserList* list = p.makeList(kSampleList, 24, kItemSample, kSampleNames);
    list->setItemKind(4, kItemSamplePlaying);
    list->setSelection(4, 0);
    p.run();
    // Item 4 is the middle cell of the second row; its neighbour item 5 is plain.
    const CRect selectedCell(180 + 100 + 1, 431 + 13, 180 + 200 - 1, 431 + 26);
    const CRect otherCell(180 + 200 + 1, 431 + 13, 180 + 300 - 1, 431 + 26);
    const std::uint32_t fill = panel::layout::kListFillColour.pixel();
    // The names' strongest ink: yellow (blue stays low) in the selected cell, white beside it.
    const CColor selectedInk = CColor::fromPixel(panel::mostInked(p, selectedCell));
    EXPECT_GE(selectedInk.red, 0xC0);
    EXPECT_GE(selectedInk.green, 0xC0);
    EXPECT_LE(selectedInk.blue, 0x30);
    const CColor otherInk = CColor::fromPixel(panel::mostInked(p, otherCell));
    EXPECT_GE(otherInk.red, 0xC0);
    EXPECT_GE(otherInk.green, 0xC0);
    EXPECT_GE(otherInk.blue, 0xC0);
    EXPECT_EQ(p.screenAt(selectedCell.right - 2, selectedCell.bottom - 1), fill);
    EXPECT_NE(p.screenAt(otherCell.right - 2, otherCell.bottom - 1), fill);
    // The icons: the playing frame in the selected cell, the plain one beside it.
    const CBitmap* icon = p.bitmaps[kuvaro::kBitmapRowIcon];
    for (int y = 0; y < 9; ++y) {
        for (int x = 0; x < 9; ++x) {
            std::uint32_t pixel;
            if (panel::opaqueAt(icon, x, 9 + y, pixel)) {
                EXPECT_EQ(p.screenAt(selectedCell.left + x, selectedCell.top + 2 + y), pixel);
            }
            if (panel::opaqueAt(icon, x, y, pixel)) {
                EXPECT_EQ(p.screenAt(otherCell.left + x, otherCell.top + 2 + y), pixel);
            }
        }
    }
}

TEST(BrowserListPicture, ANameFillingItsWholeFieldIsDrawnWithoutReadingPastIt) {
    // A field of exactly 24 bytes on the heap, no NUL: a read past it is an error under the sanitizers.
    const char letters[] = "ABCDEFGHIJKLMNOPQRSTUVWX";
    static_assert(sizeof letters == kItemNameSize + 1);
    auto field = std::make_unique<char[]>(kItemNameSize);
    std::memcpy(field.get(), letters, kItemNameSize);
    // A list wide enough to show all 24 letters.
    const panel::layout::ListLayout wide{{}, 3, 10, 1, 2, 1, 0, 0, 0, {}};
    const CRect rect(10, 10, 410, 50);
    auto pictureOf = [&](const char* name) { return listPicture(rect, wide, name); };
    const std::vector<std::uint32_t> full = pictureOf(field.get());
    EXPECT_EQ(full, pictureOf(letters));
    EXPECT_NE(full, pictureOf("ABCDEFGHIJKLMNOPQRSTUVW")); // the 24th letter is drawn
}

TEST(BrowserListPicture, ANameTooLongForItsCellEndsInAnEllipsisNotMidLetter) {
    // One column 70 pixels wide: the cell less its inset on each side holds 68 pixels of text.
    const panel::layout::ListLayout narrow{{}, 3, 10, 1, 2, 1, 0, 0, 0, {}};
    const CRect rect(10, 10, 80, 36);
    const char* name = "Funk Kit Breakbeat 96";
    auto pictureOf = [&](const char* shown) { return listPicture(rect, narrow, shown); };
    kuvaro::Pixmap scratch(4, 4);
    CDrawContext context(nullptr, &scratch);
    context.setFont(3, 10);
    const std::string fitted = context.fitString(name, rect.width() - 2);
    ASSERT_LT(fitted.size(), std::strlen(name));
    ASSERT_EQ(fitted.substr(fitted.size() - 3), "...");
    EXPECT_EQ(pictureOf(name), pictureOf(fitted.c_str()));
    // A name that fits is drawn as it is.
    EXPECT_EQ(context.fitString("Funk", rect.width() - 2), "Funk");
}
