// SPDX-License-Identifier: GPL-2.0-or-later
#include "platform/ThreadIdentity.h"

#include <windows.h>

namespace kuvaro {

// Zero is the system idle process's thread, never one of a host's.
ThreadId currentThreadId() {
    return static_cast<ThreadId>(GetCurrentThreadId());
}

} // namespace kuvaro
