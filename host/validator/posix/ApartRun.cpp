// SPDX-License-Identifier: GPL-2.0-or-later
#include "host/validator/ApartRun.h"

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

ApartResult runApart(const std::function<int(int fd)>& body, int seconds) {
    ApartResult result;
    int fds[2];
    if (::pipe(fds) != 0) {
        return result;
    }
    std::fflush(nullptr);
    const pid_t pid = ::fork();
    if (pid < 0) {
        ::close(fds[0]);
        ::close(fds[1]);
        return result;
    }
    if (pid == 0) {
        ::close(fds[0]);
        const int status = body(fds[1]);
        ::close(fds[1]);
        std::_Exit(status);
    }
    ::close(fds[1]);
    result.started = true;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(seconds);
    const auto left = [&deadline] {
        return static_cast<int>(std::max<long long>(0, std::chrono::duration_cast<std::chrono::milliseconds>(
                                                           deadline - std::chrono::steady_clock::now())
                                                           .count()));
    };
    char buffer[65536];
    for (;;) {
        pollfd poller{fds[0], POLLIN, 0};
        const int ready = ::poll(&poller, 1, left());
        if (ready < 0 && errno == EINTR) {
            continue;
        }
        if (ready <= 0) {
            break;
        }
        const ssize_t n = ::read(fds[0], buffer, sizeof buffer);
        if (n < 0 && errno == EINTR) {
            continue;
        }
        if (n <= 0) {
            break;
        }
        result.output.append(buffer, static_cast<std::size_t>(n));
    }
    ::close(fds[0]);
    int status = 0;
    for (;;) {
        if (::waitpid(pid, &status, WNOHANG) == pid) {
            result.finished = true;
            break;
        }
        if (left() == 0) {
            ::kill(pid, SIGKILL);
            ::waitpid(pid, &status, 0);
            return result;
        }
        ::usleep(2000);
    }
    if (WIFSIGNALED(status)) {
        result.crashed = true;
        const char* name = ::strsignal(WTERMSIG(status));
        result.crash = "signal " + std::to_string(WTERMSIG(status)) + " (" + (name ? name : "?") + ")";
    } else {
        result.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : 1;
    }
    return result;
}

} // namespace kuvaro::host
