// SPDX-License-Identifier: GPL-2.0-or-later
// The block's floating-point settings inside and the caller's after, on both x86 units: the x87 (whose flags
// the C library's maths may raise during a block) and SSE.
#include "engine/BlockFloatMode.h"
#include "support/FloatRegisters.h"

#include <gtest/gtest.h>

namespace kuvaro::test {
namespace {

// 1 / 0 on the x87: raises its zero-divide flag (masked inside a block).
void x87DivideByZero() {
#if defined(__i386__) || defined(__x86_64__)
    __asm__ volatile("fld1\n\tfldz\n\tfdivrp\n\tfstp %%st(0)" : : : "memory");
#endif
}

TEST(BlockFloatMode, InsideTheBlockEverythingIsMaskedAndRoundsTowardZeroAfterItTheCallersStateIsBack) {
    if (!kHaveFloatRegisters) {
        GTEST_SKIP() << "no x86 floating-point registers on this machine";
    }
    const FloatRegisters normal = readFloatRegisters();
    const struct {
        const char* name;
        FloatRegisters host;
        bool raiseX87Flags; // the block raises a flag the host does not have
    } cases[] = {
        {"an unusual host", unusualHostRegisters(), false},
        {"an unusual host, x87 flags raised in the block", unusualHostRegisters(), true},
        {"a host with no flags, x87 flags raised in the block", FloatRegisters{0x1F80, 0x037F, 0}, true},
    };
    for (const auto& c : cases) {
        writeFloatRegisters(c.host);
        FloatRegisters inside;
        {
            BlockFloatMode mode;
            inside = readFloatRegisters();
            if (c.raiseX87Flags) {
                x87DivideByZero();
            }
        }
        const FloatRegisters after = readFloatRegisters();
        writeFloatRegisters(normal);
        SCOPED_TRACE(c.name);
        EXPECT_EQ(after, c.host);
        EXPECT_EQ(inside.mxcsr & 0x7FBF, 0x7F80u) << "SSE: every exception masked, toward zero, no flags";
        EXPECT_EQ(inside.mxcsr & 0x8040, c.host.mxcsr & 0x8040)
            << "flush-to-zero and denormals-are-zero stay";
        EXPECT_EQ(inside.x87Control & 0x0F3F, 0x0F3Fu) << "x87: masked, full precision, toward zero";
    }
}

} // namespace
} // namespace kuvaro::test
