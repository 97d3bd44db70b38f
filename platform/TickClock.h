// SPDX-License-Identifier: GPL-2.0-or-later
// Threads: any thread.
#pragma once

#include <cstdint>

namespace kuvaro {

// Milliseconds since an arbitrary origin; wraps around at 2^32 like the Win32 tick count.
std::uint32_t tickCount();

} // namespace kuvaro
