// SPDX-License-Identifier: GPL-2.0-or-later
// The kit's enumerations: mouse and modifier bits, font ids, text alignment, draw and control styles, keys.
// Threads: any thread (constants).
#pragma once

#include <cstdint>

// Bits of CDrawContext::getMouseButtons and CFrame::getMouseButtons.
enum CButton : int {
    kLButton = 1,
    kMButton = 2,
    kRButton = 4,
    kShift = 8,
    kControl = 16,
    kAlt = 32,
    kApple = 64, // the command key
};
constexpr int kMouseButtonBits = kLButton | kMButton | kRButton;

// Font ids, each with its standard size (the font's cell height in pixels); all are Liberation Sans.
enum CFont : int {
    kSystemFont = 0,
    kNormalFontVeryBig = 1,
    kNormalFontBig = 2, // Arial 14
    kNormalFont = 3,    // Arial 12
    kNormalFontSmall = 4,
    kNormalFontSmaller = 5,
    kNormalFontVerySmall = 6, // Arial 9
    kSymbolFont = 7,
    kNumStandardFonts = 8,
};

// The standard size of a font id (12 for an unknown id).
int standardFontSize(int fontId);

// Text face bits of CDrawContext::setFont.
enum CTxtFace : int {
    kNormalFace = 0,
    kBoldFace = 1,
};

enum CHoriTxtAlign : int {
    kLeftText = 0,
    kCenterText = 1,
    kRightText = 2,
};

enum CDrawStyle : int {
    kDrawStroked = 0,
    kDrawFilled = 1,
    kDrawFilledAndStroked = 2,
};

// Style bits of CParamDisplay, CTextEdit and COptionMenu.
enum CDisplayStyle : int {
    kShadowText = 1 << 2,
    k3DIn = 1 << 3,
    k3DOut = 1 << 4,
    kNoFrame = 1 << 6,
    kCheckStyle = 1024, // a menu checks its current entry
    kNoTextStyle = 1 << 11,
    kNoDrawStyle = 1 << 12,
};

// CFrame::setCursor.
enum CCursorType : int {
    kCursorDefault = 0,
    kCursorWait = 1,
};

// A key pressed or let go, as the window backends (and a format's adapter, from its host's keys) deliver it:
// a character key has virt 0 and its character; any other key its virtual code.
struct CKeyCode {
    std::int32_t character;
    unsigned char virt;     // CVirtualKey, 0 for a character key
    unsigned char modifier; // CModifierKey bits
};

// The kit's virtual key codes (CKeyCode::virt).
enum CVirtualKey : unsigned char {
    VKEY_BACK = 1,
    VKEY_TAB = 2,
    VKEY_CLEAR = 3,
    VKEY_RETURN = 4,
    VKEY_PAUSE = 5,
    VKEY_ESCAPE = 6,
    VKEY_SPACE = 7,
    VKEY_NEXT = 8,
    VKEY_END = 9,
    VKEY_HOME = 10,
    VKEY_LEFT = 11,
    VKEY_UP = 12,
    VKEY_RIGHT = 13,
    VKEY_DOWN = 14,
    VKEY_PAGEUP = 15,
    VKEY_PAGEDOWN = 16,
    VKEY_ENTER = 19,
    VKEY_INSERT = 21,
    VKEY_DELETE = 22,
};

// Modifier bits of CKeyCode::modifier.
enum CModifierKey : unsigned char {
    MODIFIER_SHIFT = 1,
    MODIFIER_ALTERNATE = 2,
    MODIFIER_COMMAND = 4,
    MODIFIER_CONTROL = 8,
};
