// SPDX-License-Identifier: GPL-2.0-or-later
#include "toolkit/CDrawContext.h"

#include "toolkit/CFrame.h"
#include "toolkit/draw/FontRaster.h"
#include "toolkit/draw/Raster.h"

#include <algorithm>
#include <vector>

namespace {

// Draws shapes, text and pictures given in logical editor coordinates onto a pixmap in device
// pixels. An operation scales its coordinates, hands them to the raster functions with the device
// clip, and then reports the logical rectangle through touched(), which tells the frame what to
// show again. The clip is therefore kept in both units, and setClipRect changes them together. An
// offscreen context draws the same way into a picture of its own, which is copied to or from other
// contexts.
kuvaro::FontWeight weightOf(int style) {
    return (style & kBoldFace) ? kuvaro::FontWeight::bold : kuvaro::FontWeight::regular;
}

// Right and bottom are exclusive, hence the + 1: (2, 3) and (5, 1) give (2, 1, 6, 4). It reads
// points[0] at once, so count must be at least 1.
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

CDrawContext::CDrawContext(CFrame* frame, kuvaro::Pixmap* surface)
    : CDrawContext(frame, surface, frame ? frame->getScale() : kuvaro::kUnitScale) {}

CDrawContext::CDrawContext(CFrame* frame, kuvaro::Pixmap* surface, kuvaro::DrawScale scale)
    : frame(frame), surface(surface), scale(scale) {
    // Reads the surface's bounds and the scale, so the surface must not be null and both members
    // must be set by now.
    resetClipRect();
}

void CDrawContext::setFont(int id, int size, int style) {
    fontId = id;
    // A size of 0 or less selects the standard size of the font id.
    fontSize = size > 0 ? size : standardFontSize(id);
    fontStyle = style;
}

void CDrawContext::setClipRect(const CRect& clip) {
    clipRect = clip;
    clipRect.bound(scale.toLogicalCover(surface->bounds()));
    deviceClip = scale.toDevice(clipRect);
    // Bounded again in device pixels, because the logical clip is only a cover of the surface and
    // may scale back to more than it holds.
    deviceClip.bound(surface->bounds());
}

CRect& CDrawContext::getClipRect(CRect& clip) const {
    clip = clipRect;
    return clip;
}

void CDrawContext::resetClipRect() {
    setClipRect(scale.toLogicalCover(surface->bounds()));
}

void CDrawContext::touched(const CRect& rect) {
    // Only drawing on the frame's own screen picture needs showing; work on another surface
    // becomes visible when it is copied there.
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
    // A line one editor pixel wide is as wide as a scaled pixel: the same line drawn beside itself.
    const CPoint a = scale.toDevice(from);
    const CPoint b = scale.toDevice(to);
    const int width = scale.lineWidth();
    // With a line width of 2 the line is drawn four times, at offsets (0, 0), (1, 0), (0, 1) and
    // (1, 1), which thickens it whatever its direction.
    for (int dy = 0; dy < width; ++dy) {
        for (int dx = 0; dx < width; ++dx) {
            kuvaro::drawLine(*surface, deviceClip, {a.x + dx, a.y + dy}, {b.x + dx, b.y + dy},
                             frameColor.pixel());
        }
    }
    // The ends may come in either order: (5, 2) to (1, 4) reports (1, 2, 6, 5).
    touched({std::min(from.x, to.x), std::min(from.y, to.y), std::max(from.x, to.x) + 1,
             std::max(from.y, to.y) + 1});
}

void CDrawContext::drawRect(const CRect& rect, int style) {
    const CRect device = scale.toDevice(rect);
    // The fill goes first so that the outline stays visible on top of it.
    if (style != kDrawStroked) {
        kuvaro::fillRect(*surface, deviceClip, device, fillColor.pixel());
    }
    if (style != kDrawFilled) {
        // A thicker outline grows inwards as nested one-pixel frames, so it never leaves the
        // rectangle being reported.
        for (int inset = 0; inset < scale.lineWidth(); ++inset) {
            kuvaro::frameRect(
                *surface, deviceClip,
                {device.left + inset, device.top + inset, device.right - inset, device.bottom - inset},
                frameColor.pixel());
        }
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
        std::vector<CPoint> device(points, points + count);
        for (CPoint& p : device) {
            p = scale.toDevice(p);
        }
        kuvaro::fillPolygon(*surface, deviceClip, device.data(), count, fillColor.pixel());
    }
    if (style != kDrawFilled) {
        // The outline is not closed: three points give two lines, and a caller wanting the last
        // side repeats the first point at the end.
        for (int i = 0; i + 1 < count; ++i) {
            drawLine(points[i], points[i + 1]);
        }
    }
    touched(pointsBounds(points, count));
}

void CDrawContext::drawPoint(const CPoint& point, const CColor& color) {
    if (clipRect.pointInside(point)) {
        // One logical point becomes the whole block of device pixels it covers at this scale.
        kuvaro::fillRect(*surface, deviceClip,
                         scale.toDevice(CRect(point.x, point.y, point.x + 1, point.y + 1)), color.pixel());
        touched({point.x, point.y, point.x + 1, point.y + 1});
    }
}

CColor CDrawContext::getPoint(const CPoint& point) const {
    const CPoint device = scale.toDevice(point);
    return CColor::fromPixel(surface->at(device.x, device.y));
}

void CDrawContext::drawString(const char* text, const CRect& rect, bool opaque, int hAlign) {
    const CRect device = scale.toDevice(rect);
    if (opaque) {
        kuvaro::fillRect(*surface, deviceClip, device, fillColor.pixel());
    }
    // The background may already be painted, so the rectangle is reported even without text.
    if (!text) {
        touched(rect);
        return;
    }
    // Text is cut at the rectangle as well as at the context's clip.
    CRect clip = deviceClip;
    clip.bound(device);
    const int size = scale.fontSize(fontSize);
    const kuvaro::TextMetrics m = kuvaro::fontMetrics(weightOf(fontStyle), size);
    const int width = kuvaro::textWidth(weightOf(fontStyle), size, text);
    int x = device.left;
    if (hAlign == kCenterText) {
        // In a field 100 wide, text of 40 starts 30 in; text of 140 starts at -20 and loses both
        // ends to the clip.
        x = device.left + (device.width() - width) / 2;
    } else if (hAlign == kRightText) {
        x = device.right - width;
    }
    // Centre the capitals' height rather than the whole cell: small fields then look balanced.
    const int baseline = device.top + (device.height() + m.capHeight + 1) / 2;
    kuvaro::drawText(*surface, clip, weightOf(fontStyle), size, x, baseline, text, fontColor.pixel());
    touched(rect);
}

void CDrawContext::drawStringAt(const char* text, const CPoint& topLeft) {
    if (!text) {
        return;
    }
    // These metrics use the unscaled font size because they serve the logical rectangle reported
    // below; the baseline comes from the metrics at the scaled size.
    const kuvaro::TextMetrics m = kuvaro::fontMetrics(weightOf(fontStyle), fontSize);
    const int width = getStringWidth(text);
    const int size = scale.fontSize(fontSize);
    const CPoint device = scale.toDevice(topLeft);
    kuvaro::drawText(*surface, deviceClip, weightOf(fontStyle), size, device.x,
                     device.y + kuvaro::fontMetrics(weightOf(fontStyle), size).ascent, text,
                     fontColor.pixel());
    touched({topLeft.x - 2, topLeft.y, topLeft.x + width + 2, topLeft.y + m.ascent + m.descent});
}

int CDrawContext::getStringWidth(const char* text) const {
    const int width = kuvaro::textWidth(weightOf(fontStyle), scale.fontSize(fontSize), text);
    // Rounds up to whole logical pixels so that the text is never reported narrower than it is: 31
    // device pixels at 150 % give 3249 / 150, that is 21.
    return (width * 100 + scale.percent - 1) / scale.percent;
}

void CDrawContext::drawPicture(const kuvaro::Pixmap& picture, kuvaro::DrawScale pictureScale,
                               const CRect& rect, const CPoint& offset, kuvaro::BlitMode mode,
                               std::uint32_t key, int alpha, bool useKey) {
    const CRect device = scale.toDevice(rect);
    // Equal scales let pixels be copied one to one. Otherwise the picture is resampled, and the
    // offset is scaled by the picture's own scale because it is a position inside the picture.
    if (pictureScale == scale) {
        kuvaro::blit(*surface, deviceClip, device, picture, scale.toDevice(offset), mode, key, alpha, useKey);
    } else {
        kuvaro::blitResampled(*surface, deviceClip, device, picture, pictureScale.toDevice(offset),
                              pictureScale.percent, scale.percent, mode, key, alpha, useKey);
    }
    touched(rect);
}

std::string CDrawContext::fitString(const char* text, int width) const {
    std::string fitted = text ? text : "";
    if (getStringWidth(fitted.c_str()) <= width) {
        return fitted;
    }
    static constexpr const char* kEllipsis = "...";
    // Each pass drops one more character and measures again with the dots included. The last pass
    // tries the dots alone; if even they are too wide, the result is empty.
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
    : kuvaro::OffscreenPicture{kuvaro::Pixmap(
          (frame ? frame->getScale() : kuvaro::kUnitScale).toDeviceSize(width),
          (frame ? frame->getScale() : kuvaro::kUnitScale).toDeviceSize(height), background.pixel())},
      CDrawContext(frame, &picture), width(width), height(height) {
    // The scaled picture may cover slightly more than the requested logical size, so the clip is
    // set to exactly that size.
    setClipRect({0, 0, width, height});
}

void COffscreenContext::copyFrom(CDrawContext* destination, const CRect& destRect,
                                 const CPoint& sourceOffset) {
    if (destination) {
        // Passing this picture's scale lets a destination of another scale resample it.
        destination->drawPicture(picture, scale, destRect, sourceOffset, kuvaro::BlitMode::copy);
    }
}

void COffscreenContext::copyTo(CDrawContext* source, const CRect& sourceRect, const CPoint& destOffset) {
    if (source) {
        // The source rectangle gives the size and the reading position: (10, 20, 40, 50) copied to
        // (5, 5) fills (5, 5, 35, 35) here.
        drawPicture(source->getSurface(), source->getScale(),
                    CRect(destOffset, sourceRect.width(), sourceRect.height()), sourceRect.topLeft(),
                    kuvaro::BlitMode::copy);
    }
}
