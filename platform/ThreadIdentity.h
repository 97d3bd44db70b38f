// SPDX-License-Identifier: GPL-2.0-or-later
// Which thread is calling, as a number that fits a lock-free atomic. Not the C++ runtime's thread id: on
// Windows asking it for the id of a thread the DLL did not start (any host thread) gives that thread a
// record of the runtime's threads library, which an unload of the library loses (some 760 bytes a load).
// Threads: any thread (RT): never allocates, locks or waits.
#pragma once

#include <cstdint>

namespace kuvaro {

using ThreadId = std::uintptr_t;

// No thread has this id.
constexpr ThreadId kNoThread = 0;

ThreadId currentThreadId();

} // namespace kuvaro
