// SPDX-License-Identifier: GPL-2.0-or-later
#include "toolkit/ResourceTable.h"

namespace kuvaro {

// Written by the artwork tool at build time.
extern const BitmapResource artworkResources[];
extern const int artworkResourceCount;

const BitmapResource* findBitmapResource(int id, int percent) {
    for (int i = 0; i < artworkResourceCount; ++i) {
        if (artworkResources[i].id == id && artworkResources[i].percent == percent) {
            return &artworkResources[i];
        }
    }
    return nullptr;
}

} // namespace kuvaro
