// SPDX-License-Identifier: GPL-2.0-or-later
#include "toolkit/BitmapSet.h"

#include "toolkit/CBitmap.h"

// Holds one reference to each bitmap of a consecutive id range, stored so that the index is the id
// minus the first id.
void BitmapSet::load(int firstId, int count, const CColor& transparent, kuvaro::DrawScale scale) {
    release();
    first = firstId;
    for (int id = firstId; id < firstId + count; ++id) {
        auto* bitmap = new CBitmap(id, scale);
        bitmap->setTransparentColor(transparent);
        bitmaps.push_back(bitmap);
    }
}

CBitmap* BitmapSet::operator[](int id) const {
    const int index = id - first;
    // With first 100 and three bitmaps, id 102 gives index 2; 99 and 103 give null.
    return index >= 0 && index < static_cast<int>(bitmaps.size()) ? bitmaps[static_cast<std::size_t>(index)]
                                                                  : nullptr;
}

void BitmapSet::release() {
    for (CBitmap* bitmap : bitmaps) {
        bitmap->forget();
    }
    bitmaps.clear();
}
