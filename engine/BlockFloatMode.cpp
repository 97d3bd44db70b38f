// SPDX-License-Identifier: GPL-2.0-or-later
#include "engine/BlockFloatMode.h"

namespace kuvaro {

// feholdexcept saves the whole environment and masks every exception (x87 and SSE alike); fesetenv puts the
// saved one back, flags raised during the block included.
BlockFloatMode::BlockFloatMode() {
    std::feholdexcept(&saved_);
    std::fesetround(FE_TOWARDZERO);
}

BlockFloatMode::~BlockFloatMode() {
    std::fesetenv(&saved_);
}

} // namespace kuvaro
