// SPDX-License-Identifier: GPL-2.0-or-later
// Holds the opens of files in one folder until the test lets each go, so that a test can look at the opener's
// state while it waits on the file, as it would on a slow disk. Linux's fanotify permission events do the
// holding; they want root (CAP_SYS_ADMIN), and without it available() is false.
#pragma once

#include <fcntl.h>
#include <functional>
#include <poll.h>
#include <string>
#include <sys/fanotify.h>
#include <unistd.h>

namespace kuvaro::test {

class HeldOpens {
public:
    explicit HeldOpens(const std::string& folder)
        : fd_(::fanotify_init(FAN_CLASS_CONTENT | FAN_CLOEXEC, O_RDONLY | O_LARGEFILE)) {
        if (fd_ >= 0 && ::fanotify_mark(fd_, FAN_MARK_ADD, FAN_OPEN_PERM | FAN_EVENT_ON_CHILD, AT_FDCWD,
                                        folder.c_str()) != 0) {
            ::close(fd_);
            fd_ = -1;
        }
    }
    // Closing the group lets every open still held go.
    ~HeldOpens() {
        if (fd_ >= 0) {
            ::close(fd_);
        }
    }
    HeldOpens(const HeldOpens&) = delete;
    HeldOpens& operator=(const HeldOpens&) = delete;

    bool available() const { return fd_ >= 0; }

    // Waits up to five seconds for an open in the folder, calls whileHeld while that open waits, then lets it
    // go. False when no open came.
    bool holdNext(const std::function<void()>& whileHeld) {
        pollfd ready{fd_, POLLIN, 0};
        if (::poll(&ready, 1, 5000) != 1) {
            return false;
        }
        alignas(fanotify_event_metadata) char buffer[4096];
        ssize_t length = ::read(fd_, buffer, sizeof buffer);
        bool held = false;
        for (auto* event = reinterpret_cast<fanotify_event_metadata*>(buffer); FAN_EVENT_OK(event, length);
             event = FAN_EVENT_NEXT(event, length)) {
            if ((event->mask & FAN_OPEN_PERM) != 0) {
                if (!held) {
                    whileHeld();
                    held = true;
                }
                const fanotify_response allow{event->fd, FAN_ALLOW};
                [[maybe_unused]] const ssize_t written = ::write(fd_, &allow, sizeof allow);
            }
            if (event->fd >= 0) {
                ::close(event->fd);
            }
        }
        return held;
    }

private:
    int fd_;
};

} // namespace kuvaro::test
