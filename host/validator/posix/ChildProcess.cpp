// SPDX-License-Identifier: GPL-2.0-or-later
#include "host/validator/posix/ChildProcess.h"

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <poll.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>

namespace kuvaro::host {

// Forks a body into a child, passes on what it writes to a pipe, and finds out how it ended. The
// expected order is start(), read() until it returns 0 or -1, then wait(), and kill() if wait()
// returned false. The destructor only closes the pipe, so ending and reaping the child is up to
// the caller.
ChildProcess::~ChildProcess() {
    if (fd_ >= 0) {
        ::close(fd_);
    }
}

bool ChildProcess::start(const std::function<int(int fd)>& body, Exit exit) {
    int fds[2];
    if (::pipe(fds) != 0) {
        return false;
    }
    // What the parent has buffered would otherwise be written twice, once by the child.
    std::fflush(nullptr);
    const pid_t pid = ::fork();
    if (pid < 0) {
        ::close(fds[0]);
        ::close(fds[1]);
        return false;
    }
    if (pid == 0) {
        ::close(fds[0]);
        const int status = body(fds[1]);
        ::close(fds[1]);
        if (exit == Exit::normal) {
            std::exit(status);
        }
        std::_Exit(status);
    }
    ::close(fds[1]);
    // The parent's copy of the write end is closed by now; if it stayed open, read() would never
    // see the end of the child's output.
    pid_ = pid;
    fd_ = fds[0];
    return true;
}

long ChildProcess::read(char* buffer, std::size_t size, int milliseconds) {
    for (;;) {
        pollfd poller{fd_, POLLIN, 0};
        const int ready = ::poll(&poller, 1, milliseconds);
        if (ready < 0 && errno == EINTR) {
            continue;
        }
        if (ready == 0) {
            return -1;
        }
        const ssize_t n = ::read(fd_, buffer, size);
        if (n < 0 && errno == EINTR) {
            continue;
        }
        return n > 0 ? static_cast<long>(n) : 0;
    }
}

bool ChildProcess::wait(int milliseconds) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(milliseconds);
    int status = 0;
    for (;;) {
        // Checked before the deadline, so that even wait(0) collects a child that has already
        // ended.
        if (::waitpid(pid_, &status, WNOHANG) == pid_) {
            break;
        }
        if (std::chrono::steady_clock::now() >= deadline) {
            return false;
        }
        ::usleep(2000);
    }
    // The child is reaped and the system may reuse its id, so a later kill() must find nothing to
    // signal.
    pid_ = -1;
    if (WIFSIGNALED(status)) {
        crashed_ = true;
        const char* name = ::strsignal(WTERMSIG(status));
        crash_ = "signal " + std::to_string(WTERMSIG(status)) + " (" + (name ? name : "?") + ")";
    } else {
        exitCode_ = WIFEXITED(status) ? WEXITSTATUS(status) : 1;
    }
    return true;
}

void ChildProcess::kill() {
    if (pid_ > 0) {
        ::kill(pid_, SIGKILL);
        // A killed child stays a zombie until it is waited for.
        int status = 0;
        ::waitpid(pid_, &status, 0);
        pid_ = -1;
    }
}

} // namespace kuvaro::host
