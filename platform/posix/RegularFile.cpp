// SPDX-License-Identifier: GPL-2.0-or-later
#include "platform/RegularFile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace kuvaro {

std::FILE* openRegularFile(const char* path) {
    // Looked at first, so that a device is not even opened (an open may act on one); opened without
    // blocking, so that a FIFO put there after the look cannot make the open wait; and looked at again
    // through the descriptor, which is what is read.
    struct stat status {};
    if (::stat(path, &status) != 0 || !S_ISREG(status.st_mode)) {
        return nullptr;
    }
    const int fd = ::open(path, O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (fd < 0) {
        return nullptr;
    }
    const int flags = ::fcntl(fd, F_GETFL);
    if (::fstat(fd, &status) != 0 || !S_ISREG(status.st_mode) || flags < 0 ||
        ::fcntl(fd, F_SETFL, flags & ~O_NONBLOCK) != 0) {
        ::close(fd);
        return nullptr;
    }
    std::FILE* file = ::fdopen(fd, "rb");
    if (!file) {
        ::close(fd);
    }
    return file;
}

std::FILE* openRegularFile(const std::filesystem::path& path) {
    return openRegularFile(path.c_str());
}

} // namespace kuvaro
