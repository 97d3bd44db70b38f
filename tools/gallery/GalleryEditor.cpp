// SPDX-License-Identifier: GPL-2.0-or-later
#include "tools/gallery/GalleryEditor.h"

#include "resources/BitmapIds.h"
#include "toolkit/CBitmap.h"
#include "toolkit/CMovieBitmap.h"
#include "toolkit/COnOffButton.h"
#include "toolkit/COptionMenu.h"
#include "toolkit/CParamDisplay.h"
#include "toolkit/CSplashScreen.h"
#include "toolkit/CTextEdit.h"

#include <cmath>
#include <cstdio>
#include <numbers>
#include <vector>

namespace kuvaro {

namespace {

// The round display's background with a start and an end marker on it.
class DisplayPreview : public CView {
public:
    DisplayPreview(const CRect& size, CBitmap* grid, CBitmap* start, CBitmap* end)
        : CView(size), start(start), end(end) {
        setBackground(grid);
    }
    // As the loop display draws: background, disc, the darkened sector outside the loop, a waveform
    // ring, the background blended over it all at half strength, then the markers.
    void draw(CDrawContext* context) override {
        drawBackground(context);
        const int cx = (size.left + size.right) / 2;
        const int cy = (size.top + size.bottom) / 2;
        const auto at = [&](double turn, double radius) {
            const double a = 2 * std::numbers::pi * turn;
            return CPoint(cx + static_cast<int>(radius * std::sin(a)),
                          cy - static_cast<int>(radius * std::cos(a)));
        };
        std::vector<CPoint> disc;
        for (int i = 0; i < 60; ++i) {
            disc.push_back(at(i / 60.0, 120));
        }
        context->setFillColor({80, 20, 20, 0});
        context->fillPolygon(disc.data(), static_cast<int>(disc.size()));
        std::vector<CPoint> sector{at(0.125, 120), CPoint(cx, cy), at(0.625, 120)};
        for (double t = 0.625; t < 1.125; t += 0.0164) {
            sector.push_back(at(t, 120));
        }
        context->setFillColor({48, 20, 0, 0});
        context->fillPolygon(sector.data(), static_cast<int>(sector.size()));
        // Four decaying beats round the turn.
        const auto level = [](int i) {
            return (0.1 + 0.9 * std::exp(-std::fmod(i / 128.0, 1.0) * 5)) *
                   (0.7 + 0.3 * std::fabs(std::sin(i * 1.7)));
        };
        std::vector<CPoint> ring;
        for (int i = 0; i <= 512; ++i) {
            ring.push_back(at(i / 512.0, 65 + 50 * level(i)));
        }
        for (int i = 512; i >= 0; --i) {
            ring.push_back(at(i / 512.0, 65 - 50 * level(i)));
        }
        context->setFillColor({255, 236, 89, 0});
        context->fillPolygon(ring.data(), static_cast<int>(ring.size()));
        background->drawAlphaBlend(context, size, CPoint(0, 0), 128);
        drawMarker(context, start, 0.125f);
        drawMarker(context, end, 0.625f);
        setDirty(false);
    }

private:
    void drawMarker(CDrawContext* context, CBitmap* film, float position) {
        const int frame = static_cast<int>(120 * (0.5f / 120 + position)) % 120;
        const double a = 2 * std::numbers::pi * position;
        const int cx = (size.left + size.right) / 2 + static_cast<int>(130 * std::sin(a) + 0.5);
        const int cy = (size.top + size.bottom) / 2 - static_cast<int>(130 * std::cos(a) + 0.5);
        film->drawTransparent(context, CRect(cx - 26, cy - 26, cx + 26, cy + 26),
                              CPoint((frame % 10) * 52, (frame / 10) * 52));
    }
    CBitmap* start;
    CBitmap* end;
};

// A fader's place: the window background under it and the handle at a given height.
class FaderPreview : public CView {
public:
    FaderPreview(const CRect& size, CBitmap* background, CBitmap* handle, float value)
        : CView(size), handle(handle), value(value) {
        setBackground(background);
        setBackOffset(size.topLeft());
    }
    void draw(CDrawContext* context) override {
        drawBackground(context);
        const int top = size.top + static_cast<int>((1.0f - value) * 75.0f);
        handle->drawTransparent(context, CRect(size.left, top, size.left + 23, top + 10));
        setDirty(false);
    }

private:
    CBitmap* handle;
    float value;
};

// The keyboard: 14 white and 10 black keys from the two key films, in the editor's geometry.
class KeysPreview : public CView {
public:
    KeysPreview(const CRect& size, CBitmap* white, CBitmap* black)
        : CView(size), white(white), black(black) {}
    void draw(CDrawContext* context) override {
        int x = size.left;
        for (int i = 0; i < 24; ++i) {
            const int m = i % 12;
            if (m == 1 || m == 3 || m == 6 || m == 8 || m == 10) {
                continue;
            }
            const int column = i == 0 ? 60 : (m == 0 || m == 5) ? 0 : (m == 4 || m == 11) ? 40 : 20;
            const int state = i < 5 ? 1 : i == 5 || i == 7 ? 2 : 0;
            const int pressed = i == 2 ? 36 : 0;
            white->drawTransparent(context, CRect(x, size.top, x + 20, size.top + 36),
                                   CPoint(column, state * 72 + pressed));
            x += 20;
        }
        x = size.left + 12;
        for (int i = 0; i < 24; ++i) {
            const int m = i % 12;
            if (!(m == 1 || m == 3 || m == 6 || m == 8 || m == 10)) {
                continue;
            }
            const int state = i < 5 ? 1 : i == 6 ? 2 : 0;
            black->drawTransparent(context, CRect(x, size.top, x + 14, size.top + 20), CPoint(0, state * 40));
            x += (m == 3 || m == 10) ? 40 : 20;
        }
        setDirty(false);
    }

private:
    CBitmap* white;
    CBitmap* black;
};

// Sample rows with their icons, as the sample list shows them.
class ListPreview : public CView {
public:
    ListPreview(const CRect& size, CBitmap* background, CBitmap* icon) : CView(size), icon(icon) {
        setBackground(background);
        setBackOffset(size.topLeft());
    }
    void draw(CDrawContext* context) override {
        drawBackground(context);
        static const char* names[] = {"Break 90", "Break 120", "Hat Loop",
                                      "Bass Run", "Pad Swell", "Vox Chop"};
        const int rowHeight = size.height() / 8;
        const int columnWidth = size.width() / 3;
        context->setFont(kNormalFont, 10);
        for (int k = 0; k < 6; ++k) {
            const int left = (k % 3) * columnWidth + 1 + size.left;
            const int top = (k / 3) * rowHeight + size.top;
            const bool selected = k == 1;
            if (selected) {
                context->setFillColor({87, 87, 89, 0});
                context->fillRect(CRect(left - 1, top, left - 1 + columnWidth, top + rowHeight));
            }
            icon->drawTransparent(context, CRect(left, top + 2, left + 9, top + 11),
                                  CPoint(0, k == 4 ? 9 : 0));
            context->setFontColor(selected ? kYellowCColor : kWhiteCColor);
            context->drawString(names[k], CRect(left + 10, top, left + columnWidth - 1, top + rowHeight),
                                false, kLeftText);
        }
        setDirty(false);
    }

private:
    CBitmap* icon;
};

void categoryText(float, char* text, void*) {
    std::snprintf(text, 256, "%s", "Drums / Breakbeats");
}

} // namespace

GalleryEditor::GalleryEditor(AudioEffect* effect, bool expanded) : AEffGUIEditor(effect), expanded(expanded) {
    rect = {0, 0, static_cast<std::int16_t>(expanded ? 579 : 394), 535};
}

GalleryEditor::~GalleryEditor() {
    close();
}

bool GalleryEditor::open(void* parentWindow) {
    AEffGUIEditor::open(parentWindow);
    for (int i = 0; i < 21; ++i) {
        bitmaps[i] = new CBitmap(128 + i);
        bitmaps[i]->setTransparentColor(kMagentaCColor);
    }
    CBitmap* const* b = bitmaps;
    const auto bitmap = [b](int id) { return b[id - 128]; };
    const int height = expanded ? 579 : 394;
    frame = new CFrame(CRect(0, 0, 535, height), parentWindow, this);
    frame->setBackground(bitmap(kBitmapBackground));

    frame->addView(new DisplayPreview(CRect(243, 40, 523, 320), bitmap(kBitmapGrid8),
                                      bitmap(kBitmapStartMarker), bitmap(kBitmapEndMarker)));
    const struct {
        int tag;
        int x;
        int y;
        int id;
        float value;
    } switches[] = {{7, 128, 154, kBitmapSwitch, 0},          {5, 26, 272, kBitmapSwitch, 1},
                    {5, 69, 272, kBitmapSwitch, 0},           {6, 112, 272, kBitmapSwitch, 0},
                    {12, 155, 272, kBitmapSwitch, 1},         {367, 199, 216, kBitmapProcessSwitch, 0},
                    {368, 155, 215, kBitmapSwitch, 0},        {377, 52, 411, kBitmapBackSwitch, 0},
                    {363, 56, 378, kBitmapProgramSwitch, 0},  {364, 82, 378, kBitmapProgramSwitch, 0},
                    {365, 108, 378, kBitmapProgramSwitch, 0}, {366, 134, 378, kBitmapProgramSwitch, 1}};
    for (const auto& s : switches) {
        if (!expanded && s.y > 360) {
            continue;
        }
        CBitmap* film = bitmap(s.id);
        auto* button = new COnOffButton(CRect(s.x, s.y, s.x + film->getWidth(), s.y + film->getHeight() / 2),
                                        this, s.tag, film);
        button->setTransparency(true);
        button->setValue(s.value);
        frame->addView(button);
        if (s.tag == 7) {
            filter = button;
        }
    }

    const struct {
        CRect size;
        int tag;
        std::vector<const char*> entries;
        int current;
    } menus[] = {
        {CRect(196, 274, 229, 291), 13, {"off", "-", "1 bar", "1/2", "1/4", "1/8", "1/16", "1/32"}, 5},
        {CRect(127, 85, 161, 102), 8, {"low", "high", "band", "notch"}, 0},
        {CRect(127, 121, 161, 138), 9, {"12db", "24db"}, 1},
        {CRect(163, 380, 183, 389), 14, {"1+2", "3+4", "5+6", "7+8"}, 0}};
    for (const auto& m : menus) {
        if (!expanded && m.size.top > 360) {
            continue;
        }
        auto* menu = new COptionMenu(m.size, this, m.tag, bitmap(kBitmapBackground), nullptr, kCheckStyle);
        menu->setBackOffset(m.size.topLeft());
        menu->setFont(kNormalFontVerySmall);
        menu->setFontColor(kBlackCColor);
        for (const char* entry : m.entries) {
            menu->addEntry(entry);
        }
        menu->setCurrent(m.current);
        frame->addView(menu);
    }

    const struct {
        CRect size;
        int tag;
        const char* text;
    } fields[] = {{CRect(23, 219, 56, 230), 374, "120.00"},
                  {CRect(71, 219, 96, 230), 372, "0"},
                  {CRect(115, 219, 140, 230), 373, "0"}};
    for (const auto& f : fields) {
        auto* field = new CTextEdit(f.size, this, f.tag, f.text, bitmap(kBitmapBackground), 0);
        field->setBackOffset(f.size.topLeft());
        field->setFont(kNormalFontVerySmall);
        field->setFontColor(kBlackCColor);
        field->setBackColor(kWhiteCColor);
        frame->addView(field);
    }

    const CRect faders[] = {
        {175, 82, 199, 167}, {204, 82, 228, 167}, {21, 82, 45, 167}, {50, 82, 74, 167}, {79, 82, 103, 167}};
    const float faderValues[] = {0.7f, 0.25f, 0.05f, 0.4f, 0.85f};
    for (int i = 0; i < 5; ++i) {
        frame->addView(new FaderPreview(faders[i], bitmap(kBitmapBackground), bitmap(kBitmapFaderHandle),
                                        faderValues[i]));
    }

    auto* category = new CParamDisplay(CRect(23, 326, 227, 342), bitmap(kBitmapBackground), 0);
    category->setBackOffset(CPoint(23, 326));
    category->setFont(kNormalFont);
    category->setFontColor(kBlackCColor);
    category->setBackColor(kWhiteCColor);
    category->setHoriAlign(kLeftText);
    category->setStringConvert(categoryText);
    category->setValue(1.0f);
    frame->addView(category);
    auto* categories = new COptionMenu(CRect(23, 326, 227, 342), this, 430, bitmap(kBitmapBackground),
                                       nullptr, kCheckStyle | kNoDrawStyle);
    for (const char* name : {"Drums", "Bass"}) {
        auto* sub =
            new COptionMenu(CRect(23, 326, 227, 342), this, name[0] == 'D' ? 430 : 431, nullptr, nullptr, 0);
        sub->addEntry("Breakbeats");
        sub->addEntry("Loops");
        categories->addEntry(sub, name);
        sub->forget();
    }
    frame->addView(categories);

    auto* light = new COnOffButton(CRect(21, 17, 45, 41), this, 379, bitmap(kBitmapActivityLight));
    light->setMouseEnabled(false);
    light->setValue(1.0f);
    frame->addView(light);

    if (expanded) {
        frame->addView(
            new KeysPreview(CRect(198, 372, 478, 408), bitmap(kBitmapWhiteKeys), bitmap(kBitmapBlackKeys)));
        frame->addView(
            new ListPreview(CRect(180, 431, 481, 541), bitmap(kBitmapBackground), bitmap(kBitmapRowIcon)));
        auto* drag = new CMovieBitmap(CRect(120, 470, 135, 485), nullptr, 0, 2, 15, bitmap(kBitmapDragIcon));
        drag->setTransparency(true);
        frame->addView(drag);
    }
    const int barTop = expanded ? 547 : 362;
    auto* bar = new COnOffButton(CRect(0, barTop, 535, barTop + 32), this, 378, bitmap(kBitmapExpandBar));
    bar->setTransparency(true);
    frame->addView(bar);

    const CRect aboutAreas[] = {{18, 15, 175, 59}, {350, 10, 520, 35}, {476, 308, 513, 355}};
    for (const CRect& area : aboutAreas) {
        frame->addView(
            new CSplashScreen(area, this, 362, bitmap(kBitmapAbout), CRect(69, 26, 466, 348), CPoint(0, 0)));
    }
    frame->redraw();
    frame->present();
    return true;
}

void GalleryEditor::close() {
    delete frame;
    frame = nullptr;
    for (CBitmap*& bitmap : bitmaps) {
        if (bitmap) {
            bitmap->forget();
            bitmap = nullptr;
        }
    }
    AEffGUIEditor::close();
}

void GalleryEditor::valueChanged(CDrawContext*, CControl* control) {
    ++changeCount;
    lastChangedTag = control->getTag();
    lastChangedValue = control->getValue();
}

} // namespace kuvaro
