// SPDX-License-Identifier: GPL-2.0-or-later
// A host callback that only tells its version, for code that makes the plug-in object itself (tests and
// benchmarks). Threads: any thread.
#pragma once

#include "vst/VstTypes.h"

#include <cstdint>

namespace kuvaro::test {

inline VstIntPtr VSTCALLBACK quietHost(AEffect*, std::int32_t opcode, std::int32_t, VstIntPtr, void*, float) {
    return opcode == audioMasterVersion ? 2400 : 0;
}

} // namespace kuvaro::test
