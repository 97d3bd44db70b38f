// SPDX-License-Identifier: GPL-2.0-or-later
#include "platform/ThreadIdentity.h"

#include <pthread.h>

#include <cstring>

namespace kuvaro {

ThreadId currentThreadId() {
    // pthread_t is an integer or a pointer wherever this builds: either fits, and no live thread's is zero.
    static_assert(sizeof(pthread_t) <= sizeof(ThreadId));
    const pthread_t self = pthread_self();
    ThreadId id = kNoThread;
    std::memcpy(&id, &self, sizeof self);
    return id;
}

} // namespace kuvaro
