// SPDX-License-Identifier: GPL-2.0-or-later
#include "toolkit/CDrawContext.h"

#include "toolkit/CFrame.h"
#include "toolkit/draw/FontRaster.h"
#include "toolkit/draw/Raster.h"

#include <algorithm>

namespace {

kuvaro::FontWeight weightOf(int style) {
    return (style & kBoldFace) ? kuvaro::FontWeight::bold : kuvaro::FontWeight::regular;
}

CRect pointsBounds(const CPoint* points, int count) {
    CRect r(points[0].x, points[0].y, points[0].x + 1, points[0].y + 1);
    for (int i = 1; i < count; ++i) {
        r.unite({points[i].x, points[i].y, points[i].x + 1, points[i].y + 1});
    }
    return r;
}

} // namespace

int standardFontSize(int fontId) {
    static const int sizes[kNumStandardFonts] = {12, 18, 14, 12, 11, 10, 9, 13};
    return fontId >= 0 && fontId < kNumStandardFonts ? sizes[fontId] : 12;
}

CDrawContext::CDrawContext(CFrame* frame, kuvaro::Pixmap* surface) : frame(frame), surface(surface) {
    resetClipRect();
}

void CDrawContext::setFont(int id, int size, int style) {
    fontId = id;
    fontSize = size > 0 ? size : standardFontSize(id);
    fontStyle = style;
}

void CDrawContext::setClipRect(const CRect& clip) {
    clipRect = clip;
    clipRect.bound(surface->bounds());
}

CRect& CDrawContext::getClipRect(CRect& clip) const {
    clip = clipRect;
    return clip;
}

void CDrawContext::resetClipRect() {
    clipRect = surface->bounds();
}

void CDrawContext::touched(const CRect& rect) {
    if (frame && surface == &frame->getScreenPicture()) {
        CRect r = rect;
        r.bound(clipRect);
        frame->invalidScreen(r);
    }
}

void CDrawContext::lineTo(const CPoint& point) {
    drawLine(penPosition, point);
    penPosition = point;
}

void CDrawContext::drawLine(const CPoint& from, const CPoint& to) {
    kuvaro::drawLine(*surface, clipRect, from, to, frameColor.pixel());
    touched({std::min(from.x, to.x), std::min(from.y, to.y), std::max(from.x, to.x) + 1,
             std::max(from.y, to.y) + 1});
}

void CDrawContext::drawRect(const CRect& rect, int style) {
    if (style != kDrawStroked) {
        kuvaro::fillRect(*surface, clipRect, rect, fillColor.pixel());
    }
    if (style != kDrawFilled) {
        kuvaro::frameRect(*surface, clipRect, rect, frameColor.pixel());
    }
    touched(rect);
}

void CDrawContext::fillRect(const CRect& rect) {
    drawRect(rect, kDrawFilled);
}

void CDrawContext::drawPolygon(const CPoint* points, int count, int style) {
    if (!points || count < 2) {
        return;
    }
    if (style != kDrawStroked) {
        kuvaro::fillPolygon(*surface, clipRect, points, count, fillColor.pixel());
    }
    if (style != kDrawFilled) {
        for (int i = 0; i + 1 < count; ++i) {
            kuvaro::drawLine(*surface, clipRect, points[i], points[i + 1], frameColor.pixel());
        }
    }
    touched(pointsBounds(points, count));
}

void CDrawContext::drawPoint(const CPoint& point, const CColor& color) {
    if (clipRect.pointInside(point)) {
        surface->row(point.y)[point.x] = color.pixel();
        touched({point.x, point.y, point.x + 1, point.y + 1});
    }
}

CColor CDrawContext::getPoint(const CPoint& point) const {
    return CColor::fromPixel(surface->at(point.x, point.y));
}

void CDrawContext::drawString(const char* text, const CRect& rect, bool opaque, int hAlign) {
    if (opaque) {
        kuvaro::fillRect(*surface, clipRect, rect, fillColor.pixel());
    }
    if (!text) {
        touched(rect);
        return;
    }
    CRect clip = clipRect;
    clip.bound(rect);
    const kuvaro::TextMetrics m = kuvaro::fontMetrics(weightOf(fontStyle), fontSize);
    const int width = getStringWidth(text);
    int x = rect.left;
    if (hAlign == kCenterText) {
        x = rect.left + (rect.width() - width) / 2;
    } else if (hAlign == kRightText) {
        x = rect.right - width;
    }
    // Centre the capitals' height rather than the whole cell: small fields then look balanced.
    const int baseline = rect.top + (rect.height() + m.capHeight + 1) / 2;
    kuvaro::drawText(*surface, clip, weightOf(fontStyle), fontSize, x, baseline, text, fontColor.pixel());
    touched(rect);
}

void CDrawContext::drawStringAt(const char* text, const CPoint& topLeft) {
    if (!text) {
        return;
    }
    const kuvaro::TextMetrics m = kuvaro::fontMetrics(weightOf(fontStyle), fontSize);
    const int width = getStringWidth(text);
    kuvaro::drawText(*surface, clipRect, weightOf(fontStyle), fontSize, topLeft.x, topLeft.y + m.ascent, text,
                     fontColor.pixel());
    touched({topLeft.x - 2, topLeft.y, topLeft.x + width + 2, topLeft.y + m.ascent + m.descent});
}

int CDrawContext::getStringWidth(const char* text) const {
    return kuvaro::textWidth(weightOf(fontStyle), fontSize, text);
}

std::string CDrawContext::fitString(const char* text, int width) const {
    std::string fitted = text ? text : "";
    if (getStringWidth(fitted.c_str()) <= width) {
        return fitted;
    }
    static constexpr const char* kEllipsis = "...";
    while (!fitted.empty()) {
        fitted.pop_back();
        if (getStringWidth((fitted + kEllipsis).c_str()) <= width) {
            return fitted + kEllipsis;
        }
    }
    return getStringWidth(kEllipsis) <= width ? kEllipsis : "";
}

int CDrawContext::getMouseButtons() const {
    return frame ? frame->getMouseButtons() : 0;
}

void CDrawContext::getMouseLocation(CPoint& point) const {
    if (frame) {
        frame->getMouseLocation(point);
    } else {
        point = {};
    }
}

COffscreenContext::COffscreenContext(CFrame* frame, int width, int height, const CColor& background)
    : kuvaro::OffscreenPicture{kuvaro::Pixmap(width, height, background.pixel())},
      CDrawContext(frame, &picture) {
    resetClipRect();
}

void COffscreenContext::copyFrom(CDrawContext* destination, const CRect& destRect,
                                 const CPoint& sourceOffset) {
    if (!destination) {
        return;
    }
    CRect clip;
    destination->getClipRect(clip);
    kuvaro::blit(destination->getSurface(), clip, destRect, picture, sourceOffset, kuvaro::BlitMode::copy);
    destination->touched(destRect);
}

void COffscreenContext::copyTo(CDrawContext* source, const CRect& sourceRect, const CPoint& destOffset) {
    if (!source) {
        return;
    }
    CRect dest(destOffset, sourceRect.width(), sourceRect.height());
    kuvaro::blit(picture, clipRect, dest, source->getSurface(), sourceRect.topLeft(), kuvaro::BlitMode::copy);
}
