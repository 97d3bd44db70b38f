// SPDX-License-Identifier: GPL-2.0-or-later
// The floating-point settings of one block: the caller's control state is saved, every exception masked and
// rounding set toward zero, so that float-to-integer conversions and arithmetic round the same way in every
// block; the destructor restores the caller's state exactly, flags included. On x86 both units are handled
// by hand, the x87 (which the C library's maths may use on Windows) and the SSE control register: a C
// library's fesetenv may restore only one of them, and every later SSE operation of the host would then
// round toward zero. RT.
#pragma once

#include <cstdint>
#if !defined(__i386__) && !defined(__x86_64__)
#include <cfenv>
#endif

namespace kuvaro {

class BlockFloatMode {
public:
    BlockFloatMode();
    ~BlockFloatMode();
    BlockFloatMode(const BlockFloatMode&) = delete;
    BlockFloatMode& operator=(const BlockFloatMode&) = delete;

private:
#if defined(__i386__) || defined(__x86_64__)
    std::uint16_t x87Control_;
    std::uint16_t x87Status_;
    std::uint32_t mxcsr_;
#else
    std::fenv_t saved_;
#endif
};

} // namespace kuvaro
