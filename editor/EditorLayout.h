// SPDX-License-Identifier: GPL-2.0-or-later
// The editor window as data: every view's kind, rectangle, tag, bitmap and panel, in the order the editor
// creates them, with each kind's own settings in a table beside it. The editor builds its window from these
// tables and the gallery draws the same controls from them, so a place or a colour is written once.
// Coordinates are window pixels, rectangles (left, top, right, bottom). Constants only: any thread.
#pragma once

#include "record/SlotParameters.h"
#include "resources/BitmapIds.h"
#include "toolkit/CGeometry.h"

namespace kuvaro::layout {

constexpr int kWindowWidth = 535;
constexpr int kCollapsedHeight = 394;
constexpr int kExpandedHeight = 579;

// Tags: 0..14 are the SlotParam numbers of the slot being edited; these name the editor's actions.
enum Tag : int {
    kTagAbout = 362,
    kTagNew = 363,
    kTagLoadProgram = 364,
    kTagSaveProgram = 365,
    kTagFollow = 366,
    kTagProcess = 367,
    kTagFormant = 368,
    kTagDisplay = 370,
    kTagSemitones = 372,
    kTagCents = 373,
    kTagTempo = 374,
    kTagContentList = 375,
    kTagSampleList = 376,
    kTagBack = 377,
    kTagExpandBar = 378,
    kTagActivityLight = 379,
    kTagKeyboard = 381,
    kTagFirstKey = 382, // key i has tag 382 + i, slot 24 + i
    kTagLastKey = 429,  // the range the dispatch knows; only 382..405 exist
    kTagCategoryMenu = 430,
    kTagLastCategoryMenu = 454,          // sub-menu of category place p: 430 + p
    kTagScaleMenu = 455,                 // the scale menu a right-click on an about area opens
    kTagHostTempo = kHostTempoParameter, // the Host tempo switch: its parameter's own index
};
constexpr int kNoTag = -1;

constexpr int kKeyCount = kBankSize;
constexpr int keySlot(int tag) {
    return tag - kTagFirstKey + kUserBankFirst;
}

enum class Panel { upper, lower };

enum class ViewKind {
    display,
    switchButton,
    menu,
    fader,
    textField,
    browserList,
    categoryDisplay,
    categoryMenu,
    activityLight,
    keyboard, // the keyboard view; its 24 keys follow from keyGeometry
    expandBar,
    about,
};

// One view of the window. `detail` indexes the kind's own table below (-1 for kinds without one).
struct ViewLayout {
    ViewKind kind;
    int tag;
    CRect rect;
    int bitmap; // 0 for none
    Panel panel;
    int detail;
};

// The frame's background: the window, whose lower rows are the lower panel.
constexpr int kFrameBackground = kBitmapBackground;
// Every bitmap the window loads: 128 .. 148, magenta transparent.
constexpr int kFirstBitmap = kBitmapStartMarker;
constexpr int kBitmapsLoaded = kBitmapCount;
constexpr CColor kTransparentColour = kMagentaCColor;

constexpr const BitmapLayout& bitmapLayout(int id) {
    return kBitmapLayouts[id - kFirstBitmap];
}

// ---- switches: in `buttons` order; rectangle (x, y, x + film width, y + film height / 2), transparent.

struct SwitchLayout {
    int tag;
    CPoint origin;
    int bitmap;
    Panel panel;
    int radioGroup;  // -1 none
    int radioMember; // index in the group
};

constexpr SwitchLayout kSwitches[] = {
    {FltAc, {128, 154}, kBitmapSwitch, Panel::upper, -1, 0},
    {PbMde, {26, 272}, kBitmapSwitch, Panel::upper, 0, 0}, // loop
    {PbMde, {69, 272}, kBitmapSwitch, Panel::upper, 0, 1}, // one shot
    {Rever, {112, 272}, kBitmapSwitch, Panel::upper, -1, 0},
    {Lock, {155, 272}, kBitmapSwitch, Panel::upper, -1, 0},
    {kTagProcess, {199, 216}, kBitmapProcessSwitch, Panel::upper, -1, 0},
    {kTagFormant, {155, 215}, kBitmapSwitch, Panel::upper, -1, 0},
    {kTagBack, {52, 411}, kBitmapBackSwitch, Panel::lower, -1, 0},
    {kTagNew, {56, 378}, kBitmapProgramSwitch, Panel::lower, -1, 0},
    {kTagLoadProgram, {82, 378}, kBitmapProgramSwitch, Panel::lower, -1, 0},
    {kTagSaveProgram, {108, 378}, kBitmapProgramSwitch, Panel::lower, -1, 0},
    {kTagFollow, {134, 378}, kBitmapProgramSwitch, Panel::lower, -1, 0},
    // In the time-stretch section's title row: every slot with a sample at the host's tempo.
    {kTagHostTempo, {212, 196}, kBitmapProgramSwitch, Panel::upper, -1, 0},
};
constexpr int kSwitchCount = static_cast<int>(sizeof kSwitches / sizeof kSwitches[0]);
static_assert(kSwitchCount == 13);

// The place of the switch with this tag in kSwitches (the first one for a tag that two share), -1 for none.
constexpr int switchIndex(int tag) {
    for (int i = 0; i < kSwitchCount; ++i) {
        if (kSwitches[i].tag == tag) {
            return i;
        }
    }
    return -1;
}

constexpr CRect switchRect(const SwitchLayout& s) {
    return CRect(s.origin, bitmapLayout(s.bitmap).width, bitmapLayout(s.bitmap).height / 2);
}

// Switch settings the editor gives every switch.
constexpr int kSwitchFrameCount = 2;
constexpr float kSwitchFrameFactor = 1.99f;
constexpr float kSwitchDivisor = 1.0f;

// ---- faders: rectangle (x, 82, x + 24, 167), handle 141, travel 82 .. 157; background seen at (x, 82).

struct FaderLayout {
    int tag;
    int x;
};

constexpr FaderLayout kFaders[] = {{Cutof, 175}, {Reson, 204}, {Attac, 21}, {Relea, 50}, {Volum, 79}};
constexpr int kFaderCount = 5;
constexpr int kFaderTop = 82;
constexpr int kFaderBottom = 167;
constexpr int kFaderWidth = 24;
constexpr int kFaderHandle = kBitmapFaderHandle;
constexpr int kFaderTravelTop = 82;
// 82 + 85 less half the handle bitmap's height.
constexpr int kFaderTravelBottom = kFaderTop + 85 - bitmapLayout(kFaderHandle).height / 2;
static_assert(kFaderTravelBottom == 157);

constexpr CRect faderRect(const FaderLayout& f) {
    return CRect(f.x, kFaderTop, f.x + kFaderWidth, kFaderBottom);
}

// ---- menus standing for a parameter: background 132 seen at the menu's top-left, black Arial 9, check
// style, drawing the current entry's text.

struct MenuLayout {
    int tag;
    CRect rect;
    const char* const* entries;
    int entryCount; // entries in the list, separators included
    Panel panel;
};

constexpr MenuLayout kMenus[] = {
    {Quant, {196, 274, 229, 291}, kQuantizeEntries, 8, Panel::upper},
    {FltTp, {127, 85, 161, 102}, kFilterTypeEntries, 4, Panel::upper},
    {FltSl, {127, 121, 161, 138}, kSlopeEntries, 2, Panel::upper},
    // A row above and below the text's own: the round digits reach below the baseline.
    {Outpu, {163, 379, 183, 390}, kOutputEntries, 4, Panel::lower},
};
enum MenuIndex : int { kQuantizeMenu = 0, kFilterTypeMenu = 1, kSlopeMenu = 2, kOutputMenu = 3 };
constexpr int kMenuFont = 6; // Arial 9
constexpr CColor kMenuFontColour = kBlackCColor;
constexpr int kMenuStyle = 1024; // checks the current entry

// ---- text fields of the time-stretch settings: background 132 at the field's top-left, black on white,
// Arial 9, style 0. What is typed is limited to the field's range and written back in its format.

struct TextFieldLayout {
    int tag;
    CRect rect;
    const char* initialText;
    float lowest;
    float highest;
    bool integer; // an integer ("%d"), else a decimal number ("%.2f")
};

constexpr TextFieldLayout kTextFields[] = {
    {kTagTempo, {23, 219, 56, 230}, "120.00", 60.0f, 240.0f, false},
    {kTagSemitones, {71, 219, 96, 230}, "0", -12.0f, 12.0f, true},
    {kTagCents, {115, 219, 140, 230}, "0", -50.0f, 50.0f, true},
};
enum TextFieldIndex : int { kTempoField = 0, kSemitoneField = 1, kCentsField = 2 };
constexpr int kTextFieldFont = 6; // Arial 9
constexpr CColor kTextFieldFontColour = kBlackCColor;
constexpr CColor kTextFieldBackColour = kWhiteCColor;

// ---- the loop display.

struct DisplayLayout {
    int gridBackgrounds[6]; // coarsest first
    int startMarker;
    int endMarker;
    int markerFrames;
    CColor colours[6]; // ring inside, disc, ring outside, sector outside, sweep at the position, sweep tail
};

constexpr DisplayLayout kDisplay = {
    {kBitmapGrid1, kBitmapGrid2, kBitmapGrid4, kBitmapGrid8, kBitmapGrid16, kBitmapGrid32},
    kBitmapStartMarker,
    kBitmapEndMarker,
    120,
    {{255, 236, 89, 0},
     {80, 20, 20, 0},
     {128, 118, 45, 0},
     {48, 20, 0, 0},
     {255, 200, 100, 0},
     {80, 20, 20, 0}},
};

// ---- the browser lists.

// The editor's two list colours: the selected cell (and the scroll bar), and the thumb.
constexpr CColor kListFillColour{87, 87, 89, 0};
constexpr CColor kListThumbColour{126, 124, 124, 0};

struct ListLayout {
    CRect scrollBar; // empty: no scroll bar
    int font;
    int fontSize;
    int columns;
    int rows;
    int inset;
    int rowIcon; // 0 none
    int dragIcon;
    int dragIconFrameHeight;
    CRect dragArea; // frame coordinates
};

constexpr ListLayout kLists[] = {
    {{157, 431, 171, 541}, 3, 12, 1, 6, 1, 0, kBitmapDragIcon, 15, {53, 370, 481, 542}}, // content list
    {{}, 3, 10, 3, 8, 1, kBitmapRowIcon, kBitmapDragIcon, 15, {180, 370, 481, 542}},     // sample list
};
enum ListIndex : int { kContentList = 0, kSampleList = 1 };

// ---- the category display and the category menu over it (attached after it, so it takes the clicks).

constexpr int kCategoryDisplayFont = 3; // Arial 12
constexpr CColor kCategoryDisplayFontColour = kBlackCColor;
constexpr CColor kCategoryDisplayBackColour = kWhiteCColor;
constexpr int kCategoryMenuFont = 2; // Arial 14
constexpr const char* kNoContentText = "NO ZBK-FILE LOADED!";

// ---- the expand bar: its bottom edge is the window's.

constexpr CRect kExpandBarCollapsed{0, 362, 535, 394};
constexpr CRect kExpandBarExpanded{0, 547, 535, 579};

// ---- the about areas: each shows the artwork over one rectangle, with two text lines on it.

struct AboutTextLine {
    CPoint position; // from the artwork's top-left
    const char* text;
    int size;
    CColor colour;
    bool shadow;
    bool outline;
};

constexpr CRect kAboutArtwork{69, 26, 466, 348};
constexpr CPoint kAboutOrigin{0, 0};
constexpr AboutTextLine kAboutLines[] = {
    {{17, 36}, "Demo-Version", 10, kWhiteCColor, true, false},
    {{330, 300}, "Version 1.0", 10, kWhiteCColor, true, false},
};

// ---- every view, in the order the editor creates them.

constexpr ViewLayout kViews[] = {
    {ViewKind::display, kTagDisplay, {243, 40, 523, 320}, 0, Panel::upper, -1},
    {ViewKind::switchButton, FltAc, switchRect(kSwitches[0]), kSwitches[0].bitmap, Panel::upper, 0},
    {ViewKind::switchButton, PbMde, switchRect(kSwitches[1]), kSwitches[1].bitmap, Panel::upper, 1},
    {ViewKind::switchButton, PbMde, switchRect(kSwitches[2]), kSwitches[2].bitmap, Panel::upper, 2},
    {ViewKind::switchButton, Rever, switchRect(kSwitches[3]), kSwitches[3].bitmap, Panel::upper, 3},
    {ViewKind::switchButton, Lock, switchRect(kSwitches[4]), kSwitches[4].bitmap, Panel::upper, 4},
    {ViewKind::switchButton, kTagProcess, switchRect(kSwitches[5]), kSwitches[5].bitmap, Panel::upper, 5},
    {ViewKind::switchButton, kTagFormant, switchRect(kSwitches[6]), kSwitches[6].bitmap, Panel::upper, 6},
    {ViewKind::switchButton, kTagBack, switchRect(kSwitches[7]), kSwitches[7].bitmap, Panel::lower, 7},
    {ViewKind::switchButton, kTagNew, switchRect(kSwitches[8]), kSwitches[8].bitmap, Panel::lower, 8},
    {ViewKind::switchButton, kTagLoadProgram, switchRect(kSwitches[9]), kSwitches[9].bitmap, Panel::lower, 9},
    {ViewKind::switchButton, kTagSaveProgram, switchRect(kSwitches[10]), kSwitches[10].bitmap, Panel::lower,
     10},
    {ViewKind::switchButton, kTagFollow, switchRect(kSwitches[11]), kSwitches[11].bitmap, Panel::lower, 11},
    {ViewKind::switchButton, kTagHostTempo, switchRect(kSwitches[12]), kSwitches[12].bitmap, Panel::upper,
     12},
    {ViewKind::menu, Quant, kMenus[kQuantizeMenu].rect, kBitmapBackground, Panel::upper, kQuantizeMenu},
    {ViewKind::menu, FltTp, kMenus[kFilterTypeMenu].rect, kBitmapBackground, Panel::upper, kFilterTypeMenu},
    {ViewKind::menu, FltSl, kMenus[kSlopeMenu].rect, kBitmapBackground, Panel::upper, kSlopeMenu},
    {ViewKind::fader, Cutof, faderRect(kFaders[0]), kBitmapBackground, Panel::upper, 0},
    {ViewKind::fader, Reson, faderRect(kFaders[1]), kBitmapBackground, Panel::upper, 1},
    {ViewKind::fader, Attac, faderRect(kFaders[2]), kBitmapBackground, Panel::upper, 2},
    {ViewKind::fader, Relea, faderRect(kFaders[3]), kBitmapBackground, Panel::upper, 3},
    {ViewKind::fader, Volum, faderRect(kFaders[4]), kBitmapBackground, Panel::upper, 4},
    {ViewKind::textField, kTagTempo, kTextFields[kTempoField].rect, kBitmapBackground, Panel::upper,
     kTempoField},
    {ViewKind::textField, kTagSemitones, kTextFields[kSemitoneField].rect, kBitmapBackground, Panel::upper,
     kSemitoneField},
    {ViewKind::textField, kTagCents, kTextFields[kCentsField].rect, kBitmapBackground, Panel::upper,
     kCentsField},
    {ViewKind::browserList,
     kTagContentList,
     {53, 431, 157, 541},
     kBitmapBackground,
     Panel::lower,
     kContentList},
    {ViewKind::categoryDisplay, kNoTag, {23, 326, 227, 342}, kBitmapBackground, Panel::upper, -1},
    {ViewKind::categoryMenu, kTagCategoryMenu, {23, 326, 227, 342}, kBitmapBackground, Panel::upper, -1},
    {ViewKind::activityLight, kTagActivityLight, {21, 17, 45, 41}, kBitmapActivityLight, Panel::upper, -1},
    {ViewKind::browserList,
     kTagSampleList,
     {180, 431, 481, 541},
     kBitmapBackground,
     Panel::lower,
     kSampleList},
    {ViewKind::menu, Outpu, kMenus[kOutputMenu].rect, kBitmapBackground, Panel::lower, kOutputMenu},
    {ViewKind::keyboard, kTagKeyboard, {198, 372, 478, 408}, 0, Panel::lower, -1},
    {ViewKind::expandBar, kTagExpandBar, kExpandBarCollapsed, kBitmapExpandBar, Panel::upper, -1},
    {ViewKind::about, kTagAbout, {18, 15, 175, 59}, kBitmapAbout, Panel::upper, 0},
    {ViewKind::about, kTagAbout, {350, 10, 520, 35}, kBitmapAbout, Panel::upper, 1},
    {ViewKind::about, kTagAbout, {476, 308, 513, 355}, kBitmapAbout, Panel::upper, 2},
};
constexpr int kViewCount = static_cast<int>(sizeof kViews / sizeof kViews[0]);

// The first view with this tag, or null.
constexpr const ViewLayout* viewLayout(int tag) {
    for (const ViewLayout& view : kViews) {
        if (view.tag == tag) {
            return &view;
        }
    }
    return nullptr;
}

// ---- the keyboard: key i plays note 60 + i for slot 24 + i.

struct KeyGeometry {
    bool black;
    CRect rect;
    int bitmap;
    int frameHeight; // one KeyState band: the released and the pressed image
    int column;      // x of the key's shape in the film
};

constexpr bool isBlackKey(int i) {
    const int n = i % 12;
    return n == 1 || n == 3 || n == 6 || n == 8 || n == 10;
}

constexpr KeyGeometry keyGeometry(int i) {
    if (isBlackKey(i)) {
        int x = 210;
        for (int k = 1; k < i; ++k) {
            if (isBlackKey(k)) {
                x += (k % 12 == 3 || k % 12 == 10) ? 40 : 20;
            }
        }
        return {true, {x, 372, x + 14, 392}, kBitmapBlackKeys, 40, 0};
    }
    int x = 198;
    for (int k = 0; k < i; ++k) {
        if (!isBlackKey(k)) {
            x += 20;
        }
    }
    const int n = i % 12;
    const int column = i == 0 ? 60 : (n == 0 || n == 5) ? 0 : (n == 4 || n == 11) ? 40 : 20;
    return {false, {x, 372, x + 20, 408}, kBitmapWhiteKeys, 72, column};
}
static_assert(keyGeometry(1).rect.left == 210 && keyGeometry(6).rect.left == 270 &&
              keyGeometry(13).rect.left == 350 && keyGeometry(22).rect.left == 450);
static_assert(keyGeometry(23).rect.right == 478); // the white keys end where the keyboard view does

// The keys a white key links to, so that overlapping neighbours draw on top (-1 for none).
struct KeyNeighbours {
    int previousWhite;
    int nextWhite;
    int leftBlack;
    int rightBlack;
};

constexpr KeyNeighbours keyNeighbours(int i) {
    KeyNeighbours links{-1, -1, -1, -1};
    if (isBlackKey(i) || i == 0) {
        return links;
    }
    if (i >= 2) {
        const int n = i % 12;
        if (n == 0 || n == 5) {
            links = {i - 1, i + 2, -1, -1};
        } else if (n == 4 || n == 11) {
            links = {i - 2, i + 1, -1, -1};
        } else {
            links = {i - 2, i + 2, -1, -1};
        }
        if (i == kKeyCount - 1) {
            links.nextWhite = -1;
        }
    }
    links.leftBlack = isBlackKey(i - 1) ? i - 1 : -1;
    links.rightBlack = i + 1 < kKeyCount && isBlackKey(i + 1) ? i + 1 : -1;
    return links;
}
static_assert(keyNeighbours(23).previousWhite == 21 && keyNeighbours(23).nextWhite == -1);

} // namespace kuvaro::layout
