// SPDX-License-Identifier: GPL-2.0-or-later
// A text display of a value: background bitmap (or back colour), a frame unless kNoFrame, and the text the
// string-convert callback writes for the value (else the value with two decimals). CT.
#pragma once

#include "toolkit/CControl.h"

// Writes the text for `value` into `text` (room for 256 characters).
using CParamDisplayConvert = void (*)(float value, char* text, void* userData);

class CParamDisplay : public CControl {
public:
    CParamDisplay(const CRect& size, CBitmap* background = nullptr, int style = 0);

    void draw(CDrawContext* context) override;

    void setFont(int fontId, int size = 0, int fontStyle = 0);
    int getFont() const { return fontId; }
    void setFontColor(const CColor& color) {
        fontColor = color;
        setDirty();
    }
    CColor getFontColor() const { return fontColor; }
    void setBackColor(const CColor& color) {
        backColor = color;
        setDirty();
    }
    CColor getBackColor() const { return backColor; }
    void setFrameColor(const CColor& color) {
        frameColor = color;
        setDirty();
    }
    void setShadowColor(const CColor& color) {
        shadowColor = color;
        setDirty();
    }
    void setHoriAlign(int align) {
        horiAlign = align;
        setDirty();
    }
    void setStyle(int newStyle) {
        style = newStyle;
        setDirty();
    }
    int getStyle() const { return style; }
    void setStringConvert(CParamDisplayConvert convert, void* userData = nullptr);
    void setTextInset(int inset) { textInset = inset; }

protected:
    // Background, frame and `text` the way this display draws them.
    void drawText(CDrawContext* context, const char* text, CBitmap* bitmap);

    CParamDisplayConvert stringConvert = nullptr;
    void* stringConvertData = nullptr;
    int style;
    int fontId = kNormalFont;
    int fontSize = 12;
    int fontStyle = 0;
    int horiAlign = kCenterText;
    int textInset = 2;
    CColor fontColor = kWhiteCColor;
    CColor backColor = kBlackCColor;
    CColor frameColor = kBlackCColor;
    CColor shadowColor = {64, 64, 64, 0};
};
