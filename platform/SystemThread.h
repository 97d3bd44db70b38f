// SPDX-License-Identifier: GPL-2.0-or-later
// A thread of the plug-in's own, started and joined by the system's own calls. On Windows the C++ runtime's
// threads come from a threads library linked into the DLL, which keeps each thread's record for reuse and
// so loses it with every unload of the library; a host that loads and unloads the plug-in again and again
// would lose that much every time.
#pragma once

namespace kuvaro {

class SystemThread {
public:
    using Body = void (*)(void* context);

    SystemThread() = default;
    ~SystemThread() { join(); }
    SystemThread(const SystemThread&) = delete;
    SystemThread& operator=(const SystemThread&) = delete;

    // CT: runs body(context) on a new thread; false when the system refused one (or one is running).
    bool start(Body body, void* context);
    // CT: waits for the body to return; does nothing when no thread was started.
    void join();
    // CT.
    bool started() const { return handle_ != nullptr; }

    struct Handle; // each platform's own

private:
    Handle* handle_ = nullptr;
};

} // namespace kuvaro
