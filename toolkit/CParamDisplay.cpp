// SPDX-License-Identifier: GPL-2.0-or-later
#include "toolkit/CParamDisplay.h"

#include "toolkit/CBitmap.h"
#include "toolkit/CDrawContext.h"

#include <cstdio>

// Shows a control's value as text, with no listener and tag -1 unless they are set later. draw()
// turns the value into text and hands it to drawText(), which paints from back to front:
// background, frame, shadow, text. setFont() and setStringConvert() store their arguments and mark
// the view dirty, so the change shows when the frame next draws it.
CParamDisplay::CParamDisplay(const CRect& size, CBitmap* background, int style)
    : CControl(size, nullptr, -1, background), style(style) {}

void CParamDisplay::setFont(int id, int newSize, int newStyle) {
    fontId = id;
    // A size of 0 or less, as by default, picks the font id's standard size.
    fontSize = newSize > 0 ? newSize : standardFontSize(id);
    fontStyle = newStyle;
    setDirty();
}

void CParamDisplay::setStringConvert(CParamDisplayConvert convert, void* userData) {
    stringConvert = convert;
    stringConvertData = userData;
    setDirty();
}

void CParamDisplay::draw(CDrawContext* context) {
    char text[256] = {};
    if (stringConvert) {
        stringConvert(value, text, stringConvertData);
        // Ends the text even when the callback fills all 256 characters; one that writes nothing
        // leaves the zeroed buffer, an empty text.
        text[255] = 0;
    } else {
        std::snprintf(text, sizeof text, "%2.2f", static_cast<double>(value));
    }
    drawText(context, text, background);
    setDirty(false);
}

void CParamDisplay::drawText(CDrawContext* context, const char* text, CBitmap* bitmap) {
    if (style & kNoDrawStyle) {
        return;
    }
    if (bitmap) {
        drawBitmap(context, bitmap, size, backOffset);
    } else if (!transparencyEnabled) {
        context->setFillColor(backColor);
        context->fillRect(size);
    }
    if (!(style & kNoFrame)) {
        if (style & (k3DIn | k3DOut)) {
            const CColor light{200, 200, 200, 0};
            const CColor dark{40, 40, 40, 0};
            const bool in = style & k3DIn;
            context->setFrameColor(in ? dark : light);
            context->drawLine({size.left, size.bottom - 1}, {size.left, size.top});
            context->drawLine({size.left, size.top}, {size.right - 1, size.top});
            context->setFrameColor(in ? light : dark);
            // The right line starts one pixel down and the bottom line stops one pixel short of
            // the left edge, so neither paints over the first colour's edges.
            context->drawLine({size.right - 1, size.top + 1}, {size.right - 1, size.bottom - 1});
            context->drawLine({size.right - 1, size.bottom - 1}, {size.left + 1, size.bottom - 1});
        } else {
            context->setFrameColor(frameColor);
            context->drawRect(size);
        }
    }
    if (style & kNoTextStyle) {
        return;
    }
    CRect textRect = size;
    textRect.left += textInset;
    textRect.right -= textInset;
    context->setFont(fontId, fontSize, fontStyle);
    // The shadow goes first, one pixel right and down, so that the text covers it.
    if (style & kShadowText) {
        CRect shadow = textRect;
        shadow.offset(1, 1);
        context->setFontColor(shadowColor);
        context->drawString(text, shadow, false, horiAlign);
    }
    context->setFontColor(fontColor);
    context->drawString(text, textRect, false, horiAlign);
}
