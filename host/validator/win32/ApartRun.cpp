// SPDX-License-Identifier: GPL-2.0-or-later
#include "host/validator/ApartRun.h"

#include <cstdio>
#include <fcntl.h>
#include <io.h>
#include <sys/stat.h>
#include <windows.h>

namespace kuvaro::host {

// Windows cannot fork: the body runs in the module's own process, which the validator started for this
// module alone and watches with its time limit. Its output goes through a temporary file (removed when it
// is closed), which never fills up the way a pipe read by the same thread would.
ApartResult runApart(const std::function<int(int fd)>& body, int) {
    ApartResult result;
    char folder[MAX_PATH];
    char path[MAX_PATH];
    if (!GetTempPathA(sizeof folder, folder) || !GetTempFileNameA(folder, "kuv", 0, path)) {
        return result;
    }
    const int fd = _open(path, _O_RDWR | _O_BINARY | _O_TRUNC | _O_TEMPORARY, _S_IREAD | _S_IWRITE);
    if (fd < 0) {
        DeleteFileA(path);
        return result;
    }
    result.started = true;
    std::fflush(nullptr);
    result.exitCode = body(fd);
    result.finished = true;
    _lseek(fd, 0, SEEK_SET);
    char buffer[65536];
    for (int n; (n = _read(fd, buffer, sizeof buffer)) > 0;) {
        result.output.append(buffer, static_cast<std::size_t>(n));
    }
    _close(fd);
    return result;
}

} // namespace kuvaro::host
