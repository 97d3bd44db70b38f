// SPDX-License-Identifier: GPL-2.0-or-later
// A click area that shows the about artwork (the kit's splash screen) with two lines of text printed on
// it, each with a black shadow or outline so it reads on any part of the picture. All operations CT.
#pragma once

#include "toolkit/CSplashScreen.h"

class AboutSplash : public CSplashScreen {
public:
    static constexpr int kLineCount = 2;
    static constexpr int kMaxTextLength = 255;

    AboutSplash(const CRect& size, CControlListener* listener, int tag, CBitmap* artwork,
                const CRect& toDisplay, const CPoint& offset);

    // Line `index` (0 or 1; others are ignored) at (x, y) from the artwork's top-left, in bold of `size`
    // pixels and `colour`; `text` is cut at 255 characters, null or empty hides the line. A shadow is drawn
    // one pixel right and down; an outline (without a shadow) all round.
    virtual void setTextLine(int index, int x, int y, const char* text, int size, const CColor& colour,
                             bool shadow, bool outline);

    // The text of line `index` ("" for an index other than 0 or 1).
    const char* getLineText(int index) const;

    void draw(CDrawContext* context) override;

private:
    struct TextLine {
        char text[kMaxTextLength + 1] = {};
        int x = 0;
        int y = 0;
        int size = 0;
        CColor colour;
        bool shadow = false;
        bool outline = false;
    };
    // Writes one line with its shadow or outline, `origin` being the artwork's top-left on the screen.
    void drawLine(CDrawContext* context, const TextLine& line, const CPoint& origin) const;

    TextLine lines[kLineCount];
};
