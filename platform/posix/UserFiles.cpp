// SPDX-License-Identifier: GPL-2.0-or-later
#include "platform/UserFiles.h"

#include <cerrno>
#include <cstdlib>
#include <string>
#include <unistd.h>

namespace kuvaro {
namespace {

// Finds the per-user cache folder and replaces files whole. The pieces are written in order to a
// temporary file beside the target, which is synced and then renamed over it, so a failure on the
// way leaves the old file in place.
bool writeAll(int fd, const char* data, std::size_t size) {
    std::size_t done = 0;
    while (done < size) {
        const ssize_t n = ::write(fd, data + done, size - done);
        if (n < 0 && errno == EINTR) {
            continue;
        }
        if (n <= 0) {
            return false;
        }
        done += static_cast<std::size_t>(n);
    }
    return true;
}

} // namespace

std::filesystem::path userCacheFolder() {
    const char* cache = std::getenv("XDG_CACHE_HOME");
    // A relative path is ignored and the HOME default used instead.
    if (cache && cache[0] == '/') {
        return std::filesystem::path(cache) / "KUVARO";
    }
    const char* home = std::getenv("HOME");
    if (!home || home[0] != '/') {
        return {};
    }
    return std::filesystem::path(home) / ".cache" / "KUVARO";
}

bool replaceFileWhole(const std::filesystem::path& path, const FilePiece* pieces, std::size_t count) {
    std::string temporary = path.string() + ".XXXXXX";
    // The temporary shares the target's folder because rename cannot cross file systems.
    const int fd = ::mkstemp(temporary.data());
    if (fd < 0) {
        return false;
    }
    bool written = true;
    for (std::size_t i = 0; i < count && written; ++i) {
        written = writeAll(fd, static_cast<const char*>(pieces[i].data), pieces[i].size);
    }
    // Synced before the rename, so that after a crash the name does not lead to unwritten data.
    written = written && ::fsync(fd) == 0;
    // close stands first so that the descriptor is released even when writing failed.
    if (::close(fd) != 0 || !written || ::rename(temporary.c_str(), path.c_str()) != 0) {
        ::unlink(temporary.c_str());
        return false;
    }
    return true;
}

} // namespace kuvaro
