// SPDX-License-Identifier: GPL-2.0-or-later
// The scale between the editor's own coordinates (the 100 % pixels every layout table is written in) and the
// pixels of a picture drawn at 100, 150 or 200 %. A coordinate maps to the floor of its scaled value, so that
// rectangles that touch at 100 % still touch, without gaps or overlaps, at every scale.
// Threads: any thread (values).
#pragma once

#include "toolkit/CGeometry.h"

namespace kuvaro {

// The scales the artwork is drawn at, smallest first.
constexpr int kScalePercents[] = {100, 150, 200};
constexpr int kScaleCount = static_cast<int>(sizeof kScalePercents / sizeof kScalePercents[0]);

struct DrawScale {
    int percent = 100;

    constexpr bool isUnit() const { return percent == 100; }
    constexpr float factor() const { return static_cast<float>(percent) / 100.0f; }
    // A coordinate in picture pixels (rounded down, also for negative values).
    constexpr int toDevice(int v) const {
        const long long scaled = static_cast<long long>(v) * percent;
        return static_cast<int>(scaled >= 0 ? scaled / 100 : -((-scaled + 99) / 100));
    }
    // A length in picture pixels that covers `v` editor pixels (rounded up).
    constexpr int toDeviceSize(int v) const {
        return static_cast<int>((static_cast<long long>(v) * percent + 99) / 100);
    }
    constexpr CPoint toDevice(const CPoint& p) const { return {toDevice(p.x), toDevice(p.y)}; }
    constexpr CRect toDevice(const CRect& r) const {
        return {toDevice(r.left), toDevice(r.top), toDevice(r.right), toDevice(r.bottom)};
    }
    // The editor pixel whose picture pixels (see toDevice) hold picture pixel `v`.
    constexpr int toLogical(int v) const {
        const long long scaled = (static_cast<long long>(v) + 1) * 100 - 1;
        return static_cast<int>(scaled >= 0 ? scaled / percent : -((-scaled + percent - 1) / percent));
    }
    constexpr CPoint toLogical(const CPoint& p) const { return {toLogical(p.x), toLogical(p.y)}; }
    // The editor rectangle that covers picture rectangle `r`.
    constexpr CRect toLogicalCover(const CRect& r) const {
        return {toLogical(r.left), toLogical(r.top), toLogical(r.right - 1) + 1, toLogical(r.bottom - 1) + 1};
    }
    // A font's cell height at this scale (rounded to the nearest pixel).
    constexpr int fontSize(int size) const { return (size * percent + 50) / 100; }
    // The width of a line of one editor pixel.
    constexpr int lineWidth() const { return percent >= 200 ? percent / 100 : 1; }
    constexpr bool operator==(const DrawScale&) const = default;
};

constexpr DrawScale kUnitScale{100};

// The supported scale at or nearest to `percent`; true in `adjusted` when it differs.
DrawScale supportedScale(int percent, bool* adjusted = nullptr);

} // namespace kuvaro
