// SPDX-License-Identifier: GPL-2.0-or-later
// Points, rectangles and colours of the GUI kit. Rectangles are (left, top, right, bottom) with right and
// bottom exclusive, so width = right - left.
// Threads: any thread (values).
#pragma once

#include <algorithm>
#include <cstdint>

struct CPoint {
    int x = 0;
    int y = 0;

    constexpr CPoint() = default;
    constexpr CPoint(int x, int y) : x(x), y(y) {}
    CPoint& offset(int dx, int dy) {
        x += dx;
        y += dy;
        return *this;
    }
    constexpr bool operator==(const CPoint&) const = default;
};

struct CRect {
    int left = 0;
    int top = 0;
    int right = 0;
    int bottom = 0;

    constexpr CRect() = default;
    constexpr CRect(int left, int top, int right, int bottom)
        : left(left), top(top), right(right), bottom(bottom) {}
    constexpr CRect(CPoint origin, int width, int height)
        : left(origin.x), top(origin.y), right(origin.x + width), bottom(origin.y + height) {}

    constexpr int width() const { return right - left; }
    constexpr int height() const { return bottom - top; }
    constexpr bool isEmpty() const { return right <= left || bottom <= top; }
    constexpr bool pointInside(const CPoint& p) const {
        return p.x >= left && p.x < right && p.y >= top && p.y < bottom;
    }
    constexpr bool rectOverlap(const CRect& r) const {
        return r.left < right && r.right > left && r.top < bottom && r.bottom > top;
    }
    CRect& offset(int dx, int dy) {
        left += dx;
        right += dx;
        top += dy;
        bottom += dy;
        return *this;
    }
    CRect& moveTo(int x, int y) { return offset(x - left, y - top); }
    // Intersection; an empty result when the two do not overlap.
    CRect& bound(const CRect& r) {
        left = std::max(left, r.left);
        top = std::max(top, r.top);
        right = std::max(left, std::min(right, r.right));
        bottom = std::max(top, std::min(bottom, r.bottom));
        return *this;
    }
    // Smallest rectangle holding both; an empty rectangle adds nothing.
    CRect& unite(const CRect& r) {
        if (r.isEmpty()) {
            return *this;
        }
        if (isEmpty()) {
            return *this = r;
        }
        left = std::min(left, r.left);
        top = std::min(top, r.top);
        right = std::max(right, r.right);
        bottom = std::max(bottom, r.bottom);
        return *this;
    }
    constexpr CPoint topLeft() const { return {left, top}; }
    constexpr bool operator==(const CRect&) const = default;
};

// Red, green, blue; the fourth byte is unused (kept 0) and exists for the layout callers expect.
struct CColor {
    std::uint8_t red = 0;
    std::uint8_t green = 0;
    std::uint8_t blue = 0;
    std::uint8_t unused = 0;

    constexpr bool operator==(const CColor& c) const {
        return red == c.red && green == c.green && blue == c.blue;
    }
    // The 32-bit pixel of the kit's pictures: 0xFFRRGGBB.
    constexpr std::uint32_t pixel() const {
        return 0xFF000000u | (std::uint32_t(red) << 16) | (std::uint32_t(green) << 8) | blue;
    }
    static constexpr CColor fromPixel(std::uint32_t p) {
        return {std::uint8_t(p >> 16), std::uint8_t(p >> 8), std::uint8_t(p), 0};
    }
};

static_assert(sizeof(CColor) == 4);

constexpr CColor kWhiteCColor{255, 255, 255, 0};
constexpr CColor kBlackCColor{0, 0, 0, 0};
constexpr CColor kMagentaCColor{255, 0, 255, 0};
constexpr CColor kGreyCColor{128, 128, 128, 0};
constexpr CColor kYellowCColor{255, 255, 0, 0};
