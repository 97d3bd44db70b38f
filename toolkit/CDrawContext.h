// SPDX-License-Identifier: GPL-2.0-or-later
// Drawing onto a picture: the frame's screen picture (coordinates are frame pixels) or an offscreen one
// (coordinates from its own top-left). Every operation is clipped to the clip rectangle. Coordinates, sizes
// and font sizes are the editor's 100 % pixels at every scale: a context whose picture is drawn at 150 or
// 200 % (the frame's scale) draws everything that much larger, text at the larger size. All operations CT.
#pragma once

#include "toolkit/CBaseObject.h"
#include "toolkit/CGeometry.h"
#include "toolkit/KitTypes.h"
#include "toolkit/draw/DrawScale.h"
#include "toolkit/draw/Pixmap.h"
#include "toolkit/draw/Raster.h"

#include <cstdint>

#include <string>

class CFrame;

class CDrawContext : public CBaseObject {
public:
    // `surface` must outlive the context; `frame` gives the mouse state and the scale and, when `surface`
    // is the frame's screen picture, is told which parts to show.
    CDrawContext(CFrame* frame, kuvaro::Pixmap* surface);
    // A picture drawn at `scale`, whatever the frame's.
    CDrawContext(CFrame* frame, kuvaro::Pixmap* surface, kuvaro::DrawScale scale);

    void setFrameColor(const CColor& color) { frameColor = color; }
    CColor getFrameColor() const { return frameColor; }
    void setFillColor(const CColor& color) { fillColor = color; }
    CColor getFillColor() const { return fillColor; }
    void setFontColor(const CColor& color) { fontColor = color; }
    CColor getFontColor() const { return fontColor; }
    // size 0 takes the id's standard size; style is a CTxtFace.
    void setFont(int fontId, int size = 0, int style = kNormalFace);
    int getFont() const { return fontId; }
    int getFontSize() const { return fontSize; }
    int getFontStyle() const { return fontStyle; }

    void setClipRect(const CRect& clip);
    CRect& getClipRect(CRect& clip) const;
    void resetClipRect();

    // Lines in the frame colour.
    void moveTo(const CPoint& point) { penPosition = point; }
    void lineTo(const CPoint& point);
    void drawLine(const CPoint& from, const CPoint& to);
    void drawRect(const CRect& rect, int style = kDrawStroked);
    // Fills in the fill colour.
    void fillRect(const CRect& rect);
    void drawPolygon(const CPoint* points, int count, int style = kDrawStroked);
    void fillPolygon(const CPoint* points, int count) { drawPolygon(points, count, kDrawFilled); }
    void drawPoint(const CPoint& point, const CColor& color);
    CColor getPoint(const CPoint& point) const;

    // Text in the font colour, vertically centred in `rect`; `opaque` fills the rectangle first.
    void drawString(const char* text, const CRect& rect, bool opaque = false, int hAlign = kCenterText);
    // Text with the top of its cell at `topLeft`.
    void drawStringAt(const char* text, const CPoint& topLeft);
    int getStringWidth(const char* text) const;
    // `text` as it fits `width` pixels in the current font: whole, or cut after a whole character with
    // "..." after it (only the dots where not even one character fits with them, nothing where they don't).
    std::string fitString(const char* text, int width) const;

    // The mouse state of the frame (0 without a frame): CButton bits and the position in frame pixels.
    int getMouseButtons() const;
    void getMouseLocation(CPoint& point) const;

    CFrame* getFrame() const { return frame; }
    kuvaro::DrawScale getScale() const { return scale; }
    // The picture, in its own pixels (the scale's).
    kuvaro::Pixmap& getSurface() { return *surface; }
    const kuvaro::Pixmap& getSurface() const { return *surface; }
    // Tells the frame that `rect` of its screen picture changed (no-op for other pictures).
    void touched(const CRect& rect);
    // Draws the part of `picture` (drawn at `pictureScale`) that starts at `offset` into `rect`: copied,
    // keyed, or blended (see kuvaro::blit). A picture at another scale than the context's is resampled.
    void drawPicture(const kuvaro::Pixmap& picture, kuvaro::DrawScale pictureScale, const CRect& rect,
                     const CPoint& offset, kuvaro::BlitMode mode, std::uint32_t key = 0, int alpha = 255,
                     bool useKey = false);

protected:
    CFrame* frame;
    kuvaro::Pixmap* surface;
    kuvaro::DrawScale scale;
    CRect clipRect;   // editor pixels
    CRect deviceClip; // the same in the picture's pixels
    CPoint penPosition;
    CColor frameColor = kBlackCColor;
    CColor fillColor = kWhiteCColor;
    CColor fontColor = kWhiteCColor;
    int fontId = kNormalFont;
    int fontSize = 12;
    int fontStyle = kNormalFace;
};

namespace kuvaro {
// Holds an offscreen's picture so that it exists before its context is built.
struct OffscreenPicture {
    Pixmap picture;
};
} // namespace kuvaro

// An offscreen picture with its own context (the default drawing colours, clipped to its size).
class COffscreenContext : private kuvaro::OffscreenPicture, public CDrawContext {
public:
    // `width` × `height` editor pixels at the frame's scale (100 % without a frame).
    COffscreenContext(CFrame* frame, int width, int height, const CColor& background = kBlackCColor);

    int getWidth() const { return width; }
    int getHeight() const { return height; }
    // Copies this picture, from `sourceOffset` on, into `destRect` of `destination`.
    void copyFrom(CDrawContext* destination, const CRect& destRect, const CPoint& sourceOffset = {});
    // The other way: copies `sourceRect` of `source` into this picture at `destOffset`.
    void copyTo(CDrawContext* source, const CRect& sourceRect, const CPoint& destOffset = {});

private:
    int width;
    int height;
};
