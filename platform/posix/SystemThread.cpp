// SPDX-License-Identifier: GPL-2.0-or-later
#include "platform/SystemThread.h"

#include <new>
#include <system_error>
#include <thread>

namespace kuvaro {

// Runs one body on a std::thread held through handle_, which is null while there is none. A failed
// start leaves it null and returns false; after a successful one, join must run before start works
// again.
struct SystemThread::Handle {
    std::thread thread;
};

bool SystemThread::start(Body body, void* context) {
    if (handle_ != nullptr) {
        return false;
    }
    try {
        handle_ = new Handle{std::thread(body, context)};
    } catch (const std::system_error&) {
        return false;
    } catch (const std::bad_alloc&) {
        return false;
    }
    return true;
}

void SystemThread::join() {
    if (handle_ == nullptr) {
        return;
    }
    handle_->thread.join();
    delete handle_;
    handle_ = nullptr;
}

} // namespace kuvaro
