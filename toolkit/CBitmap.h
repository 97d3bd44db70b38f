// SPDX-License-Identifier: GPL-2.0-or-later
// A picture from the library's bitmap resources (or an empty one of a given size), drawn opaque, with a
// transparent colour left out, or blended with an alpha value. All operations CT.
#pragma once

#include "toolkit/CBaseObject.h"
#include "toolkit/CGeometry.h"
#include "toolkit/draw/DrawScale.h"
#include "toolkit/draw/Pixmap.h"

class CDrawContext;

class CBitmap : public CBaseObject {
public:
    // The resource with that id; an unknown id gives an empty bitmap (width and height 0, isLoaded false).
    explicit CBitmap(int resourceId);
    // The resource as drawn at `scale` (its size stays the 100 % one; its pixels are the scale's).
    CBitmap(int resourceId, kuvaro::DrawScale scale);
    CBitmap(int width, int height);

    // The size in editor pixels, at every scale.
    int getWidth() const { return width; }
    int getHeight() const { return height; }
    kuvaro::DrawScale getScale() const { return scale; }
    int getResourceId() const { return resourceId; }
    bool isLoaded() const { return picture.width() > 0 && picture.height() > 0; }

    // Pixels of this colour are left out by drawTransparent and drawAlphaBlend.
    void setTransparentColor(const CColor& color);
    CColor getTransparentColor() const { return transparentColor; }

    // Draws the part of the bitmap that starts at `offset` into `rect` of the context.
    void draw(CDrawContext* context, const CRect& rect, const CPoint& offset = {});
    void drawTransparent(CDrawContext* context, const CRect& rect, const CPoint& offset = {});
    // alpha 0 (invisible) .. 255 (opaque).
    void drawAlphaBlend(CDrawContext* context, const CRect& rect, const CPoint& offset, int alpha);

    // The pixels, at the bitmap's scale.
    const kuvaro::Pixmap& getPixmap() const { return picture; }
    kuvaro::Pixmap& getPixmap() { return picture; }

private:
    int resourceId = 0;
    kuvaro::DrawScale scale;
    int width = 0;
    int height = 0;
    kuvaro::Pixmap picture;
    CColor transparentColor = kMagentaCColor;
    bool hasTransparentColor = false;
};
