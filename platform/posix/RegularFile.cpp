// SPDX-License-Identifier: GPL-2.0-or-later
#include "platform/RegularFile.h"

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace kuvaro {
namespace {

// A descriptor opened without blocking, so that a FIFO put there after the caller's look cannot make the
// open wait, looked at again (it is what is read or written) and made blocking for the C library.
std::FILE* asRegularFile(int fd, const char* mode) {
    if (fd < 0) {
        return nullptr;
    }
    struct stat status {};
    const int flags = ::fcntl(fd, F_GETFL);
    if (::fstat(fd, &status) != 0 || !S_ISREG(status.st_mode) || flags < 0 ||
        ::fcntl(fd, F_SETFL, flags & ~O_NONBLOCK) != 0) {
        ::close(fd);
        return nullptr;
    }
    std::FILE* file = ::fdopen(fd, mode);
    if (!file) {
        ::close(fd);
    }
    return file;
}

} // namespace

std::FILE* openRegularFile(const char* path) {
    // Looked at first, so that a device is not even opened (an open may act on one).
    struct stat status {};
    if (::stat(path, &status) != 0 || !S_ISREG(status.st_mode)) {
        return nullptr;
    }
    return asRegularFile(::open(path, O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC), "rb");
}

std::FILE* openRegularFile(const std::filesystem::path& path) {
    return openRegularFile(path.c_str());
}

std::FILE* createRegularFile(const char* path) {
    // As for reading, with a missing file made. A FIFO without a reader fails the open at once.
    struct stat status {};
    if (::stat(path, &status) == 0 ? !S_ISREG(status.st_mode) : errno != ENOENT) {
        return nullptr;
    }
    return asRegularFile(::open(path, O_WRONLY | O_CREAT | O_TRUNC | O_NONBLOCK | O_NOCTTY | O_CLOEXEC, 0666),
                         "wb");
}

} // namespace kuvaro
