// SPDX-License-Identifier: GPL-2.0-or-later
// Menus that stand for a value: the quantize menu's seven choosable entries read and set as 0..1 (the
// separator neither counts nor can be chosen), the count kept through adding and removing, odd values and
// empty menus, and a menu that draws nothing so that the display under it shows.
#include "PanelFixture.h"
#include "toolkit/ToolkitFixture.h"

#include "editor/EditorLayout.h"
#include "editor/controls/LayoutControls.h"
#include "editor/controls/MenuField.h"
#include "toolkit/MenuPopup.h"
#include "toolkit/draw/FontRaster.h"

#include <cmath>
#include <string>

using namespace kuvaro;

namespace {

class QuantizeMenu : public HeadlessFrame {
protected:
    QuantizeMenu() : HeadlessFrame(layout::kWindowWidth, layout::kCollapsedHeight) {
        const layout::MenuLayout& spot = layout::kMenus[layout::kQuantizeMenu];
        menu = new MenuField(spot.rect, &listener, spot.tag, nullptr, nullptr, layout::kMenuStyle);
        for (int i = 0; i < spot.entryCount; ++i) {
            menu->addEntry(spot.entries[i]);
        }
        menu->setFont(layout::kMenuFont);
        menu->setBackColor(kWhiteCColor);
        menu->setFontColor(layout::kMenuFontColour);
        frame->addView(menu);
        run();
    }
    std::string current() const {
        const char* text = menu->getEntryText(menu->getCurrent());
        return text ? text : "(none)";
    }
    // The middle of pop-up row `index`, the pop-up opening below the field.
    int rowMiddle(int index) const {
        int y = menu->getViewSize().bottom + kMenuBorder;
        for (int i = 0; i < index; ++i) {
            y += menu->isSeparator(i) ? kMenuSeparatorHeight : kMenuRowHeight;
        }
        return y + kMenuRowHeight / 2;
    }

    MenuField* menu;
};

} // namespace

TEST_F(QuantizeMenu, SevenChoosableEntriesReadAndSetAsSixths) {
    EXPECT_EQ(menu->getNbEntries(), 8);
    EXPECT_EQ(menu->getEntryCount(), 7);

    // Choosing "1/2" in the pop-up.
    input.click({210, 282});
    input.click({210, rowMiddle(3)});
    run();
    ASSERT_EQ(listener.calls.size(), 1u);
    EXPECT_EQ(current(), "1/2");
    EXPECT_FLOAT_EQ(menu->getNormValue(), 2.0f / 6.0f);

    const struct {
        float v;
        const char* entry;
        float norm;
    } cases[] = {
        {5.0f / 7.0f, "1/8", 4.0f / 6.0f},
        {0.0f, "off", 0.0f},
        {1.0f / 6.0f, "1 bar", 1.0f / 6.0f},
        {1.0f, "1/32", 1.0f},
        {0.999f, "1/32", 1.0f},
        {0.14f, "off", 0.0f},
        {-1.0f, "off", 0.0f},
        {2.0f, "1/32", 1.0f},
        {NAN, "off", 0.0f},
        {INFINITY, "1/32", 1.0f},
        {-INFINITY, "off", 0.0f},
    };
    for (const auto& c : cases) {
        menu->setNormValue(c.v);
        EXPECT_EQ(current(), c.entry) << c.v;
        EXPECT_FLOAT_EQ(menu->getNormValue(), c.norm) << c.v;
    }
    // What the editor stores (the choosable index / 6) comes back as the same entry.
    for (int i = 0; i < 7; ++i) {
        menu->setNormValue(static_cast<float>(i) / 6.0f);
        EXPECT_FLOAT_EQ(menu->getNormValue(), static_cast<float>(i) / 6.0f) << i;
    }
    EXPECT_EQ(listener.calls.size(), 1u); // setting the value is not a user's change
}

TEST_F(QuantizeMenu, TheCountFollowsEveryAddAndRemove) {
    const struct {
        const char* what;
        bool (*step)(MenuField&);
        bool result;
        int count;
    } steps[] = {
        {"insert at the front", [](MenuField& m) { return m.addEntry("1/64", 0); }, true, 8},
        {"insert a separator", [](MenuField& m) { return m.addEntry("-", 2); }, true, 8},
        {"insert beyond the end", [](MenuField& m) { return m.addEntry("x", 99); }, false, 8},
        {"remove a separator", [](MenuField& m) { return m.removeEntry(2); }, true, 8},
        {"remove an entry", [](MenuField& m) { return m.removeEntry(0); }, true, 7},
        {"remove beyond the end", [](MenuField& m) { return m.removeEntry(40); }, false, 7},
        {"remove before the start", [](MenuField& m) { return m.removeEntry(-1); }, false, 7},
        {"a sub-menu titled like a separator",
         [](MenuField& m) {
             auto* sub = new COptionMenu(CRect(), nullptr, 431);
             const bool added = m.addEntry(sub, "-");
             sub->forget();
             return added;
         },
         true, 8},
        {"remove the sub-menu", [](MenuField& m) { return m.removeEntry(m.getNbEntries() - 1); }, true, 7},
        {"remove all", [](MenuField& m) { return m.removeAllEntry(); }, true, 0},
        {"a separator alone", [](MenuField& m) { return m.addEntry("-"); }, true, 0},
        {"then an entry", [](MenuField& m) { return m.addEntry("a"); }, true, 1},
    };
    for (const auto& s : steps) {
        EXPECT_EQ(s.step(*menu), s.result) << s.what;
        EXPECT_EQ(menu->getEntryCount(), s.count) << s.what;
    }
}

TEST_F(QuantizeMenu, MenusWithoutTwoChoosableEntriesReadZeroAndIgnoreSetting) {
    menu->removeAllEntry();
    menu->setNormValue(0.5f); // empty
    EXPECT_EQ(menu->getCurrent(), -1);
    EXPECT_EQ(menu->getNormValue(), 0.0f);

    menu->addEntry("-");
    menu->addEntry("-");
    menu->setNormValue(1.0f); // separators only
    EXPECT_EQ(menu->getCurrent(), 0);
    EXPECT_EQ(menu->getNormValue(), 0.0f);

    menu->addEntry("only");
    menu->setNormValue(1.0f);
    EXPECT_EQ(current(), "only");
    EXPECT_EQ(menu->getNormValue(), 0.0f);

    // A value from a host that names no entry, or names the separator.
    menu->setValue(NAN);
    EXPECT_EQ(menu->getNormValue(), 0.0f);
    menu->setValue(1.0f);
    EXPECT_EQ(menu->getNormValue(), 0.0f);
    frame->idle();
}

TEST_F(QuantizeMenu, WithoutItsTextTheMenuLetsTheViewUnderItShowButStillOpens) {
    // A display under the menu, attached first, as the category display lies under the category menu.
    struct Solid : CView {
        using CView::CView;
        void draw(CDrawContext* context) override {
            context->setFillColor({20, 120, 220, 0});
            context->fillRect(size);
            setDirty(false);
        }
    };
    frame->removeView(menu, false);
    frame->addView(new Solid(menu->getViewSize()));
    frame->addView(menu);
    run();
    const int x = 197;
    const int y = 275;
    EXPECT_EQ(screenAt(x, y), 0xFFFFFFFFu); // the menu's own back colour

    menu->setDrawText(false);
    EXPECT_EQ(screenAt(x, y), 0xFF1478DCu); // redrawn at once
    EXPECT_FALSE(menu->getDrawText());

    std::size_t popups = 0;
    input.setObserver([&] { popups = std::max(popups, input.getPopups().size()); });
    input.click({210, 282});
    input.click({210, rowMiddle(5)});
    run();
    EXPECT_EQ(popups, 1u);
    EXPECT_EQ(current(), "1/8");
    EXPECT_EQ(screenAt(x, y), 0xFF1478DCu);

    menu->setDrawText(true);
    EXPECT_EQ(screenAt(x, y), 0xFFFFFFFFu);
    int dark = 0; // the entry's black text
    for (int yy = 274; yy < 291; ++yy) {
        for (int xx = 196; xx < 229; ++xx) {
            dark += (screenAt(xx, yy) & 0xFF) < 80;
        }
    }
    EXPECT_GT(dark, 10);
}

TEST(MenuFieldLayout, EveryMenuFieldShowsEachOfItsEntriesWhole) {
    // Each entry as the field shows it, against the same text drawn without any clip: as many pixels
    // inked, or the field cut the text (the round digits of "5+6" once lost their lowest row).
    panel::Panel p;
    for (const layout::MenuLayout& settings : layout::kMenus) {
        MenuField* menu = makeLayoutMenu(settings, nullptr, p.bitmaps);
        p.frame->addView(menu);
        const CRect r = menu->getViewSize();
        menu->setValue(-1.0f); // names no entry: the field without text
        p.frame->redraw();
        const Pixmap blank = p.frame->getScreenPicture();
        for (int i = 0; i < settings.entryCount; ++i) {
            const char* entry = settings.entries[i];
            if (std::string(entry) == "-") {
                continue;
            }
            SCOPED_TRACE(entry);
            menu->setValue(static_cast<float>(i));
            p.frame->redraw();
            const Pixmap& shown = p.frame->getScreenPicture();
            int inked = 0;
            for (int y = r.top; y < r.bottom; ++y) {
                for (int x = r.left; x < r.right; ++x) {
                    inked += shown.at(x, y) != blank.at(x, y) ? 1 : 0;
                }
            }
            Pixmap alone(60, 30, 0xFFFFFFFFu);
            drawText(alone, alone.bounds(), FontWeight::regular, 9, 5, 20, entry, 0xFF000000u);
            int expected = 0;
            for (int y = 0; y < alone.height(); ++y) {
                for (int x = 0; x < alone.width(); ++x) {
                    expected += alone.at(x, y) != 0xFFFFFFFFu ? 1 : 0;
                }
            }
            EXPECT_GT(expected, 0);
            EXPECT_EQ(inked, expected);
        }
        p.frame->removeView(menu, true);
    }
}
