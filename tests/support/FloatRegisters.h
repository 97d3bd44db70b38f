// SPDX-License-Identifier: GPL-2.0-or-later
// The x86 floating-point control registers as a host thread has them: the SSE control and status register
// and the x87 control and status words. Tests set unusual values and check that a call leaves them so.
#pragma once

#include <cstdint>

namespace kuvaro::test {

#if defined(__i386__) || defined(__x86_64__)
inline constexpr bool kHaveFloatRegisters = true;
#else
inline constexpr bool kHaveFloatRegisters = false;
#endif

struct FloatRegisters {
    std::uint32_t mxcsr = 0x1F80;
    std::uint16_t x87Control = 0x037F;
    std::uint16_t x87Flags = 0; // the exception flags of the status word (bits 0..5)

    bool operator==(const FloatRegisters&) const = default;
};

inline FloatRegisters readFloatRegisters() {
    FloatRegisters registers;
#if defined(__i386__) || defined(__x86_64__)
    std::uint16_t status = 0;
    __asm__ volatile("stmxcsr %0" : "=m"(registers.mxcsr) : : "memory");
    __asm__ volatile("fnstcw %0" : "=m"(registers.x87Control) : : "memory");
    __asm__ volatile("fnstsw %0" : "=m"(status) : : "memory");
    registers.x87Flags = status & 0x3F;
#endif
    return registers;
}

// The x87 flags go in through its environment: nothing else writes the status word.
inline void writeFloatRegisters(const FloatRegisters& registers) {
#if defined(__i386__) || defined(__x86_64__)
    std::uint32_t environment[7];
    __asm__ volatile("fnstenv %0" : "=m"(environment) : : "memory");
    environment[0] = (environment[0] & 0xFFFF0000u) | registers.x87Control;
    environment[1] = (environment[1] & ~0x3Fu) | (registers.x87Flags & 0x3Fu);
    __asm__ volatile("fldenv %0" : : "m"(environment) : "memory");
    __asm__ volatile("ldmxcsr %0" : : "m"(registers.mxcsr) : "memory");
#else
    (void)registers;
#endif
}

// What an unusual host leaves on its audio thread: SSE with flush-to-zero, denormals-are-zero, rounding
// upward and every flag raised; the x87 at 24-bit precision, rounding downward, with flags raised. Raised
// flags make the comparison exact: code may raise flags but never clears them, so only a restore that
// went wrong changes the registers.
inline FloatRegisters unusualHostRegisters() {
    FloatRegisters registers;
    registers.mxcsr = 0x8000 | 0x0040 | 0x4000 | 0x1F80 | 0x003F;
    registers.x87Control = 0x047F; // masks, 24-bit precision, round down
    registers.x87Flags = 0x3D;
    return registers;
}

} // namespace kuvaro::test
