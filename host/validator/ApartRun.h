// SPDX-License-Identifier: GPL-2.0-or-later
// A piece of a check that must not share the module's state: a host's scan, one side of the state round trip
// (the plug-in's library loaded afresh), the realtime checker's self-test. On POSIX it runs in a forked child
// with a time limit, so its crash and exit status are its own. On Windows, where each module already runs in
// a process of its own, it runs on a thread of that process with the time limit, on a library loaded anew.
// Host thread only.
// Threads: CT, a check's own thread.
#pragma once

#include <functional>
#include <string>

namespace kuvaro::host {

struct ApartResult {
    bool started = false;
    bool finished = false; // ended within the time limit
    bool crashed = false;
    std::string crash; // what ended it, when it crashed
    int exitCode = -1;
    std::string output; // what the body wrote to its descriptor
};

// Runs `body`, which writes to the descriptor it gets and returns the exit status.
ApartResult runApart(const std::function<int(int fd)>& body, int seconds);

} // namespace kuvaro::host
