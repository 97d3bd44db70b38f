// SPDX-License-Identifier: GPL-2.0-or-later
// A window's bitmaps by resource id, loaded together and released together: views that draw them take
// references of their own, so releasing the set frees each bitmap once its last view is gone. All operations
// CT.
#pragma once

#include "toolkit/CGeometry.h"
#include "toolkit/draw/DrawScale.h"

#include <vector>

class CBitmap;

class BitmapSet {
public:
    BitmapSet() = default;
    ~BitmapSet() { release(); }
    BitmapSet(const BitmapSet&) = delete;
    BitmapSet& operator=(const BitmapSet&) = delete;

    // Loads the resources firstId .. firstId + count - 1 in order, drawn at `scale`, each with `transparent`
    // as its transparent colour; a set already loaded is released first.
    void load(int firstId, int count, const CColor& transparent,
              kuvaro::DrawScale scale = kuvaro::kUnitScale);
    // The bitmap of resource `id`, or null outside the set.
    CBitmap* operator[](int id) const;
    bool isLoaded() const { return !bitmaps.empty(); }
    void release();

private:
    int first = 0;
    std::vector<CBitmap*> bitmaps;
};
