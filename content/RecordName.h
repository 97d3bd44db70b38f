// SPDX-License-Identifier: GPL-2.0-or-later
// Names as the records hold them: at most kNameSize - 1 bytes of text, cut where a character ends. Any
// thread: no state.
#pragma once

#include "record/ZbkRecords.h"

#include <cstddef>
#include <string>

namespace kuvaro {

inline constexpr std::size_t kMaxNameLength = kNameSize - 1;

// The bytes of name a record keeps: at most kMaxNameLength, never ending inside a UTF-8 character (a cut
// before a continuation byte moves back to the start of its character).
inline std::size_t storedNameLength(const std::string& name) {
    if (name.size() <= kMaxNameLength) {
        return name.size();
    }
    std::size_t length = kMaxNameLength;
    while (length > 0 && (static_cast<unsigned char>(name[length]) & 0xC0) == 0x80) {
        --length;
    }
    return length;
}

} // namespace kuvaro
