// SPDX-License-Identifier: GPL-2.0-or-later
#include "engine/BlockFloatMode.h"

namespace kuvaro {

#if defined(__i386__) || defined(__x86_64__)

namespace {

// x87 control word: exception masks (bits 0..5), precision (8..9), rounding (10..11); status word: the
// exception flags (bits 0..5).
constexpr std::uint16_t kX87Masks = 0x003F;
constexpr std::uint16_t kX87Flags = 0x003F;
constexpr std::uint16_t kX87ExtendedPrecision = 0x0300;
constexpr std::uint16_t kX87TowardZero = 0x0C00;
// MXCSR: exception flags (bits 0..5), masks (7..12), rounding (13..14); DAZ (6) and FTZ (15) stay the host's.
constexpr std::uint32_t kSseFlags = 0x003F;
constexpr std::uint32_t kSseMasks = 0x1F80;
constexpr std::uint32_t kSseTowardZero = 0x6000;

} // namespace

// A handful of register reads and writes: a block may be one frame long, so the cost has to stay small.
// The precision of the x87 is set to its full width, so that a host that lowered it does not lower the
// arithmetic of the maths the block calls. The x87's flags are left as the host had them during the block.
BlockFloatMode::BlockFloatMode() {
    __asm__ volatile("fnstcw %0" : "=m"(x87Control_) : : "memory");
    __asm__ volatile("fnstsw %0" : "=m"(x87Status_) : : "memory");
    const std::uint16_t control = static_cast<std::uint16_t>((x87Control_ & ~0x0F3F) | kX87Masks |
                                                             kX87ExtendedPrecision | kX87TowardZero);
    __asm__ volatile("fldcw %0" : : "m"(control) : "memory");
    __asm__ volatile("stmxcsr %0" : "=m"(mxcsr_) : : "memory");
    const std::uint32_t sse = (mxcsr_ & ~(kSseFlags | kSseTowardZero)) | kSseMasks | kSseTowardZero;
    __asm__ volatile("ldmxcsr %0" : : "m"(sse) : "memory");
}

BlockFloatMode::~BlockFloatMode() {
    __asm__ volatile("ldmxcsr %0" : : "m"(mxcsr_) : "memory");
    std::uint16_t status = 0;
    __asm__ volatile("fnstsw %0" : "=m"(status) : : "memory");
    if (((status ^ x87Status_) & kX87Flags) == 0) {
        __asm__ volatile("fldcw %0" : : "m"(x87Control_) : "memory");
        return;
    }
    // The block raised x87 flags (the C library's maths on some systems): only the environment as a whole
    // can take them back.
    std::uint32_t environment[7];
    __asm__ volatile("fnstenv %0" : "=m"(environment) : : "memory");
    environment[0] = (environment[0] & 0xFFFF0000u) | x87Control_;
    environment[1] = (environment[1] & ~std::uint32_t{kX87Flags}) | (x87Status_ & kX87Flags);
    __asm__ volatile("fldenv %0" : : "m"(environment) : "memory");
}

#else

// feholdexcept saves the whole environment and masks every exception; fesetenv puts the saved one back,
// flags raised during the block included.
BlockFloatMode::BlockFloatMode() {
    std::feholdexcept(&saved_);
    std::fesetround(FE_TOWARDZERO);
}

BlockFloatMode::~BlockFloatMode() {
    std::fesetenv(&saved_);
}

#endif

} // namespace kuvaro
