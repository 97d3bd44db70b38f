// SPDX-License-Identifier: GPL-2.0-or-later
#include "host/validator/ApartRun.h"

#include <cstdio>
#include <fcntl.h>
#include <io.h>
#include <process.h>
#include <sys/stat.h>
#include <windows.h>

namespace kuvaro::host {
namespace {

struct Run {
    const std::function<int(int fd)>* body;
    int fd;
};

unsigned __stdcall runBody(void* argument) {
    const Run& run = *static_cast<const Run*>(argument);
    return static_cast<unsigned>((*run.body)(run.fd));
}

} // namespace

// Windows cannot fork: the body runs on a thread of the module's own process, which the validator started
// for this module alone and watches with its own time limit. Past `seconds` the thread is terminated, as the
// POSIX child is killed, so that it no longer touches what the caller lends it; should it die holding a lock
// the process needs, the module's own time limit ends the process. The output goes through a temporary file
// (removed when it is closed), which never fills up the way an unread pipe would.
ApartResult runApart(const std::function<int(int fd)>& body, int seconds) {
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
    std::fflush(nullptr);
    Run run{&body, fd};
    const auto thread = reinterpret_cast<HANDLE>(_beginthreadex(nullptr, 0, runBody, &run, 0, nullptr));
    if (!thread) {
        _close(fd);
        return result;
    }
    result.started = true;
    if (WaitForSingleObject(thread, static_cast<DWORD>(seconds) * 1000) == WAIT_OBJECT_0) {
        DWORD code = 1;
        GetExitCodeThread(thread, &code);
        result.finished = true;
        result.exitCode = static_cast<int>(code);
    } else {
        TerminateThread(thread, 1);
        WaitForSingleObject(thread, INFINITE);
    }
    CloseHandle(thread);
    _lseek(fd, 0, SEEK_SET);
    char buffer[65536];
    for (int n; (n = _read(fd, buffer, sizeof buffer)) > 0;) {
        result.output.append(buffer, static_cast<std::size_t>(n));
    }
    _close(fd);
    return result;
}

} // namespace kuvaro::host
