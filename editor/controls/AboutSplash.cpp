// SPDX-License-Identifier: GPL-2.0-or-later
#include "editor/controls/AboutSplash.h"

#include "toolkit/CDrawContext.h"

#include <cstring>

// Keeps copies of the text lines and prints them over the splash picture while it is shown.
// setTextLine fills a slot and marks the view dirty; draw lets the base class paint first, then
// hands each non-empty slot to drawLine, so the text ends up on top of the artwork.
AboutSplash::AboutSplash(const CRect& size, CControlListener* listener, int tag, CBitmap* artwork,
                         const CRect& toDisplay, const CPoint& offset)
    : CSplashScreen(size, listener, tag, artwork, toDisplay, offset) {}

void AboutSplash::setTextLine(int index, int x, int y, const char* text, int size, const CColor& colour,
                              bool shadow, bool outline) {
    if (index < 0 || index >= kLineCount) {
        return;
    }
    TextLine& line = lines[index];
    line = TextLine{{}, x, y, size, colour, shadow, outline};
    if (text) {
        // The assignment above zeroed the buffer, so appending starts at its first byte; 255
        // characters and the NUL that strncat adds fill it exactly.
        std::strncat(line.text, text, kMaxTextLength);
    }
    setDirty();
}

const char* AboutSplash::getLineText(int index) const {
    return index >= 0 && index < kLineCount ? lines[index].text : "";
}

void AboutSplash::draw(CDrawContext* context) {
    CSplashScreen::draw(context);
    if (!shown) {
        return;
    }
    CRect keptClip;
    context->getClipRect(keptClip);
    CRect clip = keptClip;
    context->setClipRect(clip.bound(toDisplay));
    // With toDisplay.left 100 and offset.x 20 the artwork's left edge counts as 80, even though
    // the clip hides what lies left of 100.
    const CPoint origin(toDisplay.left - offset.x, toDisplay.top - offset.y);
    for (const TextLine& line : lines) {
        if (line.text[0]) {
            drawLine(context, line, origin);
        }
    }
    context->setClipRect(keptClip);
}

void AboutSplash::drawLine(CDrawContext* context, const TextLine& line, const CPoint& origin) const {
    context->setFont(kNormalFont, line.size, kBoldFace);
    // The extra pixel keeps an outline from reaching left of or above the given point: origin 80
    // and x 30 print at 111, the outline at 110 to 112.
    const CPoint at(origin.x + line.x + 1, origin.y + line.y + 1);
    context->setFontColor(kBlackCColor);
    if (line.shadow) {
        context->drawStringAt(line.text, CPoint(at.x + 1, at.y + 1));
    } else if (line.outline) {
        for (int dy = -1; dy <= 1; ++dy) {
            for (int dx = -1; dx <= 1; ++dx) {
                if (dx || dy) {
                    context->drawStringAt(line.text, CPoint(at.x + dx, at.y + dy));
                }
            }
        }
    }
    context->setFontColor(line.colour);
    context->drawStringAt(line.text, at);
}
