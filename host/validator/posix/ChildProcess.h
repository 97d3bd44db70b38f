// SPDX-License-Identifier: GPL-2.0-or-later
// A forked child that sends what it writes through a pipe: what the validator's module processes and the
// pieces of checks run apart share on POSIX. Host thread only.
// Threads: CT, the thread that started it.
#pragma once

#include <sys/types.h>

#include <cstddef>
#include <functional>
#include <string>

namespace kuvaro::host {

class ChildProcess {
public:
    // How the child ends once its body returns.
    enum class Exit {
        normal,   // exit(): a leak checker in a sanitizer build looks at what the plug-in left behind
        immediate // _Exit(): nothing of the parent's copied state is torn down a second time
    };

    ChildProcess() = default;
    ~ChildProcess();
    ChildProcess(const ChildProcess&) = delete;
    ChildProcess& operator=(const ChildProcess&) = delete;

    // Forks a child that runs `body` on the pipe's write end and exits with its status.
    bool start(const std::function<int(int fd)>& body, Exit exit);
    // What the child sent, waiting at most `milliseconds`: the byte count, 0 at the end of its output, or -1
    // when nothing came in time.
    long read(char* buffer, std::size_t size, int milliseconds);
    // Waits at most `milliseconds` for the child to end; false while it still runs.
    bool wait(int milliseconds);
    void kill();

    // How it ended, once wait() returned true: a signal (with its description) or an exit status.
    bool crashed() const { return crashed_; }
    const std::string& crash() const { return crash_; }
    int exitCode() const { return exitCode_; }

private:
    pid_t pid_ = -1;
    int fd_ = -1;
    bool crashed_ = false;
    std::string crash_;
    int exitCode_ = 0;
};

} // namespace kuvaro::host
