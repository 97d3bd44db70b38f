// SPDX-License-Identifier: GPL-2.0-or-later
#include "host/validator/ApartRun.h"

#include "host/validator/posix/ChildProcess.h"

#include <algorithm>
#include <chrono>

namespace kuvaro::host {

// Runs a body in a forked child and gathers its output and how it ended. One deadline covers both
// steps: the pipe is read until its end or the limit, then the child is awaited for whatever time
// is left. A child still running after that is killed, and the output received so far is returned.
ApartResult runApart(const std::function<int(int fd)>& body, int seconds) {
    ApartResult result;
    ChildProcess child;
    if (!child.start(body, ChildProcess::Exit::immediate)) {
        return result;
    }
    result.started = true;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(seconds);
    // Clamped at 0, because poll() takes a negative timeout as waiting forever.
    const auto left = [&deadline] {
        return static_cast<int>(std::max<long long>(0, std::chrono::duration_cast<std::chrono::milliseconds>(
                                                           deadline - std::chrono::steady_clock::now())
                                                           .count()));
    };
    char buffer[65536];
    // Reading comes before waiting: a child blocked on a full pipe would never end.
    for (long n; (n = child.read(buffer, sizeof buffer, left())) > 0;) {
        result.output.append(buffer, static_cast<std::size_t>(n));
    }
    if (!child.wait(left())) {
        child.kill();
        return result;
    }
    result.finished = true;
    result.crashed = child.crashed();
    result.crash = child.crash();
    result.exitCode = child.crashed() ? -1 : child.exitCode();
    return result;
}

} // namespace kuvaro::host
