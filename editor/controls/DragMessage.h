// SPDX-License-Identifier: GPL-2.0-or-later
// The record a browser list's drag sends to the view under the pointer (CView::notify): 'OVER' while the
// pointer moves and at the drop point, 'DROP' when that view accepted. The kit hands the record to the view
// read-only, so a view that would take the item answers 1 from notify; `answer` keeps its place in the
// record and is sent as 0. Plain data: any thread.
#pragma once

#include "editor/controls/ListItem.h"

#include <cstddef>
#include <cstdint>

// A four-character code as a 32-bit value, its first character in the most significant byte.
constexpr std::uint32_t fourCharCode(const char (&code)[5]) {
    return std::uint32_t(std::uint8_t(code[0])) << 24 | std::uint32_t(std::uint8_t(code[1])) << 16 |
           std::uint32_t(std::uint8_t(code[2])) << 8 | std::uint32_t(std::uint8_t(code[3]));
}

constexpr std::uint32_t kDragMessageType = fourCharCode("DRAG");
constexpr std::uint32_t kDragOver = fourCharCode("OVER");
constexpr std::uint32_t kDragDrop = fourCharCode("DROP");
static_assert(kDragMessageType == 0x44524147u);

// What a 'DROP' carries: the dragged item's place in its list, then the list's items.
struct DragData {
    std::int32_t index;
    const ListItem* items;
};

struct DragMessage {
    std::uint32_t type;   // 'DRAG'
    std::uint32_t code;   // 'OVER' or 'DROP'
    std::int32_t x;       // 'OVER': the pointer; 'DROP': where the drag started (frame pixels)
    std::int32_t y;       //
    std::int32_t kind;    // the dragged item's ListItemKind
    const DragData* data; // 'DROP': the dragged item; 'OVER': null
    union {
        std::uint8_t answer; // 'OVER': sent as 0 (the view answers through notify)
        std::int32_t dropX;  // 'DROP': where the item was let go
    };
    std::int32_t dropY;
};

// The record's layout on both targets: the 32-bit one packs the pointer at 20; a 64-bit build aligns it
// to 8, which moves what follows by 4.
static_assert(offsetof(DragMessage, type) == 0 && offsetof(DragMessage, code) == 4);
static_assert(offsetof(DragMessage, x) == 8 && offsetof(DragMessage, y) == 12);
static_assert(offsetof(DragMessage, kind) == 16);
static_assert(offsetof(DragData, index) == 0);
static_assert(sizeof(void*) == 4 || sizeof(void*) == 8);
static_assert(sizeof(void*) != 4 ||
              (offsetof(DragMessage, data) == 20 && offsetof(DragMessage, answer) == 24 &&
               offsetof(DragMessage, dropX) == 24 && offsetof(DragMessage, dropY) == 28 &&
               sizeof(DragMessage) == 32 && offsetof(DragData, items) == 4 && sizeof(DragData) == 8));
static_assert(sizeof(void*) != 8 ||
              (offsetof(DragMessage, data) == 24 && offsetof(DragMessage, answer) == 32 &&
               offsetof(DragMessage, dropX) == 32 && offsetof(DragMessage, dropY) == 36 &&
               sizeof(DragMessage) == 40 && offsetof(DragData, items) == 8 && sizeof(DragData) == 16));
