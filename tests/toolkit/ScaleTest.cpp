// SPDX-License-Identifier: GPL-2.0-or-later
// Drawing at 150 and 200 %: the mapping of editor pixels, a context that draws everything larger, bitmaps
// drawn at the scale (not enlarged), a frame whose window pixels map back to the views, and its pop-ups.
#include "resources/BitmapIds.h"
#include "toolkit/CBitmap.h"
#include "toolkit/CDrawContext.h"
#include "toolkit/CFrame.h"
#include "toolkit/COptionMenu.h"
#include "toolkit/CView.h"
#include "toolkit/MenuPopup.h"
#include "toolkit/headless/HeadlessBackend.h"

#include <gtest/gtest.h>

#include <memory>

using kuvaro::DrawScale;
using kuvaro::Pixmap;

namespace {

constexpr std::uint32_t kBlack = 0xFF000000u;
constexpr std::uint32_t kRed = 0xFFFF0000u;

// Matches the whole 32-bit value, so a pixel blended at an antialiased edge counts for neither
// colour.
int count(const Pixmap& p, std::uint32_t colour) {
    int n = 0;
    for (int y = 0; y < p.height(); ++y) {
        for (int x = 0; x < p.width(); ++x) {
            n += p.at(x, y) == colour;
        }
    }
    return n;
}

TEST(DrawScale, CoordinatesMapDownAndRectanglesTileWithoutGaps) {
    const DrawScale half{150};
    EXPECT_EQ(half.toDevice(3), 4);
    EXPECT_EQ(half.toDevice(-3), -5) << "rounded down for negative values too";
    // A size keeps its last partial pixel: 535 × 1.5 = 802.5 becomes 803, where toDevice would
    // round down to 802.
    EXPECT_EQ(half.toDeviceSize(535), 803);
    // The inverse of the rounded-down mapping, not a plain division: editor pixel 3 starts at
    // window pixel 4 and pixel 4 at 6, so window pixels 4 and 5 both give 3, although 4 / 1.5 is
    // only 2.67.
    EXPECT_EQ(half.toLogical(4), 3);
    EXPECT_EQ(half.toLogical(5), 3);
    EXPECT_EQ(half.toLogical(2), 1);
    EXPECT_EQ(half.toLogical(-1), -1);
    // Neighbouring rectangles of one editor pixel each cover every window pixel once.
    for (const DrawScale s : {DrawScale{100}, DrawScale{150}, DrawScale{200}}) {
        // The right edge reached so far. Each rectangle has to start exactly there; at 150 % the
        // widths alternate, 0 to 1, 1 to 3, 3 to 4, and so on up to 30.
        int covered = 0;
        for (int x = 0; x < 20; ++x) {
            const CRect r = s.toDevice(CRect(x, 0, x + 1, 1));
            EXPECT_EQ(r.left, covered);
            covered = r.right;
            // Every window pixel of the rectangle maps back into its editor pixel.
            for (int d = r.left; d < r.right; ++d) {
                EXPECT_EQ(s.toLogical(d), x);
            }
        }
        EXPECT_EQ(covered, s.toDevice(20));
    }
}

TEST(DrawScale, AnyPercentageGoesToTheNearestStep) {
    struct Case {
        int percent;
        int step;
        bool adjusted;
    };
    // Values outside the range go to the end steps, and one exactly halfway goes up: 125 gives 150
    // and 175 gives 200, while 124 falls back to 100.
    for (const Case& c : {Case{100, 100, false}, Case{150, 150, false}, Case{200, 200, false},
                          Case{0, 100, true}, Case{-50, 100, true}, Case{124, 100, true},
                          Case{125, 150, true}, Case{175, 200, true}, Case{1700, 200, true}}) {
        bool adjusted = false;
        EXPECT_EQ(kuvaro::supportedScale(c.percent, &adjusted).percent, c.step) << c.percent;
        EXPECT_EQ(adjusted, c.adjusted) << c.percent;
    }
}

TEST(ScaledContext, ShapesLinesAndTextAreDrawnLargerAt200Percent) {
    Pixmap unit(40, 40, kBlack);
    Pixmap twice(80, 80, kBlack);
    CDrawContext small(nullptr, &unit);
    CDrawContext large(nullptr, &twice, DrawScale{200});
    for (CDrawContext* c : {&small, &large}) {
        // The last component is 0, yet the pixels are compared with the opaque kRed: it does not
        // make the fill transparent.
        c->setFillColor({255, 0, 0, 0});
        // The right and bottom edges are excluded, so this is 10 × 5 = 50 pixels; at 200 % it is
        // 20 × 10 = 200, starting at (4, 6).
        c->fillRect({2, 3, 12, 8});
    }
    EXPECT_EQ(count(unit, kRed), 50);
    EXPECT_EQ(count(twice, kRed), 200);
    EXPECT_EQ(twice.at(4, 6), kRed);
    EXPECT_EQ(twice.at(3, 6), kBlack);

    Pixmap lineUnit(40, 40, kBlack);
    Pixmap lineTwice(80, 80, kBlack);
    CDrawContext a(nullptr, &lineUnit);
    CDrawContext b(nullptr, &lineTwice, DrawScale{200});
    for (CDrawContext* c : {&a, &b}) {
        c->setFrameColor({255, 0, 0, 0});
        // Both end points are drawn: rows 5 to 14 are 10 pixels, and at 200 % a strip 2 wide and
        // 20 high.
        c->drawLine({5, 5}, {5, 14});
    }
    EXPECT_EQ(count(lineUnit, kRed), 10);
    EXPECT_EQ(count(lineTwice, kRed), 40) << "a line one editor pixel wide is two window pixels wide";

    // Text at the larger size: wider in window pixels, about the same in editor pixels.
    Pixmap textUnit(120, 30, kBlack);
    Pixmap textTwice(240, 60, kBlack);
    CDrawContext t1(nullptr, &textUnit);
    CDrawContext t2(nullptr, &textTwice, DrawScale{200});
    for (CDrawContext* c : {&t1, &t2}) {
        c->setFont(kNormalFontSmall);
        c->setFontColor({255, 255, 255, 0});
        c->drawString("Breakbeat", {0, 0, 120, 30}, false, kLeftText);
    }
    const auto inked = [](const Pixmap& p) {
        return p.bounds().width() * p.bounds().height() - count(p, kBlack);
    };
    // Asks for more than 2.5 times the inked pixels. Four times would be the pure growth in area,
    // but partly covered edge pixels count as ink too and weigh more in the small text.
    EXPECT_GT(2 * inked(textTwice), 5 * inked(textUnit));
    // getStringWidth answers in editor pixels at any scale, so layout code need not know the
    // scale; the tolerance leaves room for rounding of the glyph widths.
    EXPECT_NEAR(t2.getStringWidth("Breakbeat"), t1.getStringWidth("Breakbeat"), 3);
}

TEST(ScaledBitmap, TheArtworkIsDrawnAtTheScaleNotEnlarged) {
    for (const kuvaro::BitmapLayout& layout : kuvaro::kBitmapLayouts) {
        SCOPED_TRACE(layout.name);
        CBitmap unit(layout.id);
        CBitmap twice(layout.id, DrawScale{200});
        CBitmap half(layout.id, DrawScale{150});
        // The bitmap reports its size in editor pixels; only the pixmap behind it grows with the
        // scale.
        EXPECT_EQ(twice.getWidth(), layout.width);
        EXPECT_EQ(twice.getHeight(), layout.height);
        EXPECT_EQ(twice.getPixmap().width(), 2 * layout.width);
        EXPECT_EQ(twice.getPixmap().height(), 2 * layout.height);
        // Integer form of width × 1.5 rounded up: 535 gives (1605 + 1) / 2 = 803.
        EXPECT_EQ(half.getPixmap().width(), (layout.width * 3 + 1) / 2);
        // An enlarged picture repeats each pixel in 2 × 2 blocks; drawn at the scale, edges fall inside them.
        int splitBlocks = 0;
        const Pixmap& p = twice.getPixmap();
        for (int y = 0; y + 1 < p.height(); y += 2) {
            for (int x = 0; x + 1 < p.width(); x += 2) {
                // Compares the two diagonals of a block. A block of one repeated pixel never
                // counts, and a straight edge through the middle does.
                splitBlocks += p.at(x, y) != p.at(x + 1, y + 1) || p.at(x + 1, y) != p.at(x, y + 1);
            }
        }
        // There is one block per editor pixel, so more than one in a hundred must be split; a
        // merely enlarged picture would have none.
        EXPECT_GT(splitBlocks, layout.width * layout.height / 100);
    }
}

// A view that records where it was clicked.
class Target : public CView {
public:
    using CView::CView;
    void mouse(CDrawContext*, CPoint& where) override { clicks.push_back(where); }
    std::vector<CPoint> clicks;
};

TEST(ScaledFrame, WindowPixelsMapBackToTheViewsAndTheScreenIsTheScalesSize) {
    CFrame frame(CRect(0, 0, 100, 60), nullptr, nullptr, DrawScale{200});
    auto* target = new Target(CRect(10, 10, 30, 20));
    frame.addView(target);
    kuvaro::HeadlessBackend& input = *kuvaro::headlessBackendOf(&frame);
    input.click({20, 20}); // editor pixel (10, 10): the view's corner
    input.click({59, 39}); // editor pixel (29, 19): its far corner
    input.click({60, 40}); // editor pixel (30, 20): outside
    input.click({19, 19}); // editor pixel (9, 9): outside
    input.run(frame);
    // The points arrive in editor pixels, and the view's right and bottom edges are outside it,
    // hence two clicks of the four.
    EXPECT_EQ(target->clicks, (std::vector<CPoint>{{10, 10}, {29, 19}}));
    EXPECT_EQ(input.getScreen().width(), 200);
    EXPECT_EQ(input.getScreen().height(), 120);
    // The new size is in editor pixels as well: 80 rows become 160 on the screen.
    EXPECT_TRUE(frame.setSize(100, 80));
    frame.idle();
    EXPECT_EQ(input.getScreen().height(), 160);
}

struct ChoiceListener : CControlListener {
    std::vector<float> values;
    void valueChanged(CDrawContext*, CControl* control) override { values.push_back(control->getValue()); }
};

TEST(ScaledFrame, APopUpIsDrawnAtTheScaleWhereItsFieldIsAndChoosesAtTheScaledPoint) {
    CFrame frame(CRect(0, 0, 200, 150), nullptr, nullptr, DrawScale{200});
    ChoiceListener listener;
    auto* menu = new COptionMenu(CRect(20, 20, 100, 37), &listener, 1);
    for (const char* entry : {"low", "high", "band"}) {
        menu->addEntry(entry);
    }
    frame.addView(menu);
    kuvaro::HeadlessBackend& input = *kuvaro::headlessBackendOf(&frame);
    std::size_t popupWidth = 0;
    CPoint popupAt;
    // Runs while the script plays and copies what it needs from the open pop-up. The locals are
    // captured by reference, and a width still 0 at the end would mean that no pop-up was seen.
    input.setObserver([&] {
        for (const auto& [id, popup] : input.getPopups()) {
            popupWidth = static_cast<std::size_t>(popup.picture.width());
            popupAt = popup.position;
        }
    });
    // Row 2 ("band") of a pop-up below the field, in editor pixels, then in window pixels.
    const int row = 37 + kuvaro::kMenuBorder + 2 * kuvaro::kMenuRowHeight + kuvaro::kMenuRowHeight / 2;
    // Editor pixel (60, 28), inside the field: this opens the menu. The next click lands in the
    // middle of the third row, whose index 2 becomes the control's value.
    input.click({120, 56});
    input.click({120, 2 * row});
    input.run(frame);
    // The field's lower left corner, (20, 37), in window pixels.
    EXPECT_EQ(popupAt, CPoint(40, 74));
    EXPECT_EQ(popupWidth, 160u) << "as wide as the field, at 200 %";
    EXPECT_EQ(listener.values, (std::vector<float>{2.0f}));
}

} // namespace
