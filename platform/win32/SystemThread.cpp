// SPDX-License-Identifier: GPL-2.0-or-later
#include "platform/SystemThread.h"

#include <cstdint>
#include <new>
#include <process.h>
#include <windows.h>

namespace kuvaro {

struct SystemThread::Handle {
    HANDLE thread;
    Body body;
    void* context;
};

namespace {

// The C library's own thread start, so that its per-thread data is set up and given back with the thread.
unsigned __stdcall runBody(void* handle) {
    const auto* self = static_cast<const SystemThread::Handle*>(handle);
    self->body(self->context);
    return 0;
}

} // namespace

bool SystemThread::start(Body body, void* context) {
    if (handle_ != nullptr) {
        return false;
    }
    auto* handle = new (std::nothrow) Handle{nullptr, body, context};
    if (handle == nullptr) {
        return false;
    }
    const std::uintptr_t thread = _beginthreadex(nullptr, 0, &runBody, handle, 0, nullptr);
    if (thread == 0) {
        delete handle;
        return false;
    }
    handle->thread = reinterpret_cast<HANDLE>(thread);
    handle_ = handle;
    return true;
}

void SystemThread::join() {
    if (handle_ == nullptr) {
        return;
    }
    WaitForSingleObject(handle_->thread, INFINITE);
    CloseHandle(handle_->thread);
    delete handle_;
    handle_ = nullptr;
}

} // namespace kuvaro
