// SPDX-License-Identifier: GPL-2.0-or-later
#include "toolkit/CBitmap.h"

#include "toolkit/CDrawContext.h"
#include "toolkit/ResourceTable.h"
#include "toolkit/draw/PixelRuns.h"
#include "toolkit/draw/Raster.h"

// Decodes a resource into a pixmap, or starts from an empty one, and copies parts of it onto a
// context's surface. The three draw methods differ in the blit mode; each cuts to the context's
// clip and then reports the rectangle as touched, so that the frame learns what changed. A null
// context draws nothing.
CBitmap::CBitmap(int resourceId) : resourceId(resourceId) {
    if (const kuvaro::BitmapResource* resource = kuvaro::findBitmapResource(resourceId)) {
        kuvaro::decodePixelRuns(resource->runs, resource->size, resource->width, resource->height, picture);
    }
}

CBitmap::CBitmap(int width, int height) : picture(width, height) {}

void CBitmap::setTransparentColor(const CColor& color) {
    transparentColor = color;
    hasTransparentColor = true;
}

void CBitmap::draw(CDrawContext* context, const CRect& rect, const CPoint& offset) {
    if (!context) {
        return;
    }
    CRect clip;
    kuvaro::blit(context->getSurface(), context->getClipRect(clip), rect, picture, offset,
                 kuvaro::BlitMode::copy);
    context->touched(rect);
}

void CBitmap::drawTransparent(CDrawContext* context, const CRect& rect, const CPoint& offset) {
    if (!context) {
        return;
    }
    CRect clip;
    kuvaro::blit(context->getSurface(), context->getClipRect(clip), rect, picture, offset,
                 kuvaro::BlitMode::keyed, transparentColor.pixel());
    context->touched(rect);
}

void CBitmap::drawAlphaBlend(CDrawContext* context, const CRect& rect, const CPoint& offset, int alpha) {
    if (!context) {
        return;
    }
    CRect clip;
    // The last argument says whether a transparent colour was ever set; transparentColor has a
    // default value, so the colour alone could not tell. drawTransparent has no such switch and
    // keys on the default too.
    kuvaro::blit(context->getSurface(), context->getClipRect(clip), rect, picture, offset,
                 kuvaro::BlitMode::blend, transparentColor.pixel(), alpha, hasTransparentColor);
    context->touched(rect);
}
