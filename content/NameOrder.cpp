// SPDX-License-Identifier: GPL-2.0-or-later
#include "content/NameOrder.h"

#include <cctype>

namespace kuvaro {

// Walks both strings in step until the lower-cased bytes differ or both end, so "Bass" against
// "bass" returns false.
bool nameBefore(const char* a, const char* b) {
    for (;; ++a, ++b) {
        const int ca = std::tolower(static_cast<unsigned char>(*a));
        const int cb = std::tolower(static_cast<unsigned char>(*b));
        if (ca != cb || ca == 0) {
            return ca < cb;
        }
    }
}

} // namespace kuvaro
