// SPDX-License-Identifier: GPL-2.0-or-later
// Whether an action on a FIFO returns within a few seconds. One that waits on the FIFO (an open for reading
// waits for a writer, one for writing for a reader) is let go by the test opening the other end, as often as
// the action opens it again, so that the test ends either way.
#pragma once

#include <chrono>
#include <fcntl.h>
#include <filesystem>
#include <functional>
#include <future>
#include <unistd.h>
#include <vector>

namespace kuvaro::test {

inline bool returnsWithoutWaiting(const std::filesystem::path& fifo, const std::function<void()>& action) {
    using namespace std::chrono_literals;
    auto done = std::async(std::launch::async, action);
    if (done.wait_for(5s) == std::future_status::ready) {
        return true;
    }
    // A writer end is closed at once, so that a reader let go reads the end of the data; a reader end stays
    // open until the action is done, so that a writer let go writes into the FIFO's buffer.
    std::vector<int> readers;
    while (done.wait_for(50ms) != std::future_status::ready) {
        const int reader = ::open(fifo.c_str(), O_RDONLY | O_NONBLOCK);
        if (reader >= 0) {
            readers.push_back(reader);
        }
        const int writer = ::open(fifo.c_str(), O_WRONLY | O_NONBLOCK);
        if (writer >= 0) {
            ::close(writer);
        }
    }
    for (const int reader : readers) {
        ::close(reader);
    }
    return false;
}

} // namespace kuvaro::test
