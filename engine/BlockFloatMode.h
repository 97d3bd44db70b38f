// SPDX-License-Identifier: GPL-2.0-or-later
// The floating-point settings of one block: the caller's control state is saved, every exception masked and
// rounding set toward zero, so that float-to-integer conversions and arithmetic round the same way in every
// block; the destructor restores the caller's state. RT.
#pragma once

#include <cfenv>

namespace kuvaro {

class BlockFloatMode {
public:
    BlockFloatMode();
    ~BlockFloatMode();
    BlockFloatMode(const BlockFloatMode&) = delete;
    BlockFloatMode& operator=(const BlockFloatMode&) = delete;

private:
    std::fenv_t saved_;
};

} // namespace kuvaro
