// SPDX-License-Identifier: GPL-2.0-or-later
#include "toolkit/CBitmap.h"

#include "toolkit/CDrawContext.h"
#include "toolkit/ResourceTable.h"
#include "toolkit/draw/PixelRuns.h"
#include "toolkit/draw/Raster.h"

// Decodes a resource's pixels for the requested scale, keeps the 100 % size beside them, and
// leaves the three ways of drawing to the context's drawPicture, which differ in blit mode and
// key. A null context draws nothing.
CBitmap::CBitmap(int resourceId) : CBitmap(resourceId, kuvaro::kUnitScale) {}

CBitmap::CBitmap(int resourceId, kuvaro::DrawScale drawScale) : resourceId(resourceId), scale(drawScale) {
    // When no resource is found, the picture stays empty and width and height stay 0.
    if (const kuvaro::BitmapResource* resource = kuvaro::findBitmapResource(resourceId, scale.percent)) {
        kuvaro::decodePixelRuns(resource->runs, resource->size, resource->width, resource->height, picture);
        // The 100 % size, which the 100 % table holds.
        if (const kuvaro::BitmapResource* unit = kuvaro::findBitmapResource(resourceId)) {
            width = unit->width;
            height = unit->height;
        }
    }
}

CBitmap::CBitmap(int width, int height) : width(width), height(height), picture(width, height) {}

void CBitmap::setTransparentColor(const CColor& color) {
    transparentColor = color;
    hasTransparentColor = true;
}

void CBitmap::draw(CDrawContext* context, const CRect& rect, const CPoint& offset) {
    if (context) {
        context->drawPicture(picture, scale, rect, offset, kuvaro::BlitMode::copy);
    }
}

void CBitmap::drawTransparent(CDrawContext* context, const CRect& rect, const CPoint& offset) {
    if (context) {
        // The key applies even if no colour was set; it is then the default magenta.
        context->drawPicture(picture, scale, rect, offset, kuvaro::BlitMode::keyed, transparentColor.pixel());
    }
}

void CBitmap::drawAlphaBlend(CDrawContext* context, const CRect& rect, const CPoint& offset, int alpha) {
    if (context) {
        // Here the key counts only once setTransparentColor has been called; otherwise pixels of
        // that colour are blended too.
        context->drawPicture(picture, scale, rect, offset, kuvaro::BlitMode::blend, transparentColor.pixel(),
                             alpha, hasTransparentColor);
    }
}
