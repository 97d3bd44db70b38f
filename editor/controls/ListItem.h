// SPDX-License-Identifier: GPL-2.0-or-later
// One row of a browser list: a catalogue name, the row's number in the catalogue and what it stands for.
// The editor fills the rows; a drag hands them to the view that takes the drop. Plain data: any thread.
#pragma once

#include "record/ZbkRecords.h"

#include <cstdint>

enum ListItemKind : std::uint8_t {
    kItemCategory = 0,
    kItemSubCategory = 1,
    kItemSample = 2,
    kItemSamplePlaying = 3, // a sample whose note is held
};

struct ListItem {
    // A catalogue name field: kNameSize bytes, NUL-terminated only when the name is shorter. Never read
    // beyond kNameSize bytes.
    const char* name;
    std::uint8_t index; // category place, sub-category number or sample index
    std::uint8_t kind;  // ListItemKind
};

constexpr int kItemNameSize = kuvaro::kNameSize;
