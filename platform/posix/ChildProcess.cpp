// SPDX-License-Identifier: GPL-2.0-or-later
#include "platform/posix/ChildProcess.h"

#include <cerrno>
#include <cstdlib>
#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

namespace kuvaro {
namespace {

// Finds a helper program on PATH, tells whether there is a display, and runs a program to its end.
// runProgram forks, points the child's standard streams at /dev/null or a pipe and executes the
// program; the parent reads until the pipe closes and then collects the exit status. It does not
// search PATH, so a bare name goes through findProgram first.
constexpr std::size_t kMaxOutput = 1 << 20;

void closeQuietly(int fd) {
    if (fd >= 0) {
        ::close(fd);
    }
}

} // namespace

// The first executable match wins, in the order of PATH. In "/opt/bin::/usr/bin" the empty middle
// entry is skipped.
std::string findProgram(const char* name) {
    const char* path = std::getenv("PATH");
    if (!path || !*path) {
        return {};
    }
    const std::string list = path;
    std::size_t start = 0;
    while (start <= list.size()) {
        std::size_t end = list.find(':', start);
        if (end == std::string::npos) {
            end = list.size();
        }
        // An empty entry would mean the current folder; a plug-in must not run programs from there.
        if (end > start && list[start] == '/') {
            const std::string candidate = list.substr(start, end - start) + "/" + name;
            if (::access(candidate.c_str(), X_OK) == 0) {
                return candidate;
            }
        }
        start = end + 1;
    }
    return {};
}

bool displayAvailable() {
    const char* x11 = std::getenv("DISPLAY");
    const char* wayland = std::getenv("WAYLAND_DISPLAY");
    return (x11 && *x11) || (wayland && *wayland);
}

int runProgram(const std::string& program, const std::vector<std::string>& arguments, std::string* output) {
    // Everything the child needs is prepared before fork: between fork and exec only async-signal-safe calls.
    std::vector<char*> argv;
    // execv takes non-const pointers but leaves the strings alone; they stay valid because program
    // and arguments outlive the call.
    argv.push_back(const_cast<char*>(program.c_str()));
    for (const std::string& argument : arguments) {
        argv.push_back(const_cast<char*>(argument.c_str()));
    }
    argv.push_back(nullptr);

    int pipeFds[2] = {-1, -1};
    // O_CLOEXEC closes both original ends when the program is executed; the copy dup2 makes on
    // standard output does not carry the flag and stays open.
    if (output && ::pipe2(pipeFds, O_CLOEXEC) != 0) {
        return -1;
    }
    const int nullFd = ::open("/dev/null", O_RDWR | O_CLOEXEC);
    const pid_t child = ::fork();
    if (child == 0) {
        if (nullFd >= 0) {
            ::dup2(nullFd, STDIN_FILENO);
            ::dup2(nullFd, STDERR_FILENO);
            if (!output) {
                ::dup2(nullFd, STDOUT_FILENO);
            }
        }
        if (output) {
            ::dup2(pipeFds[1], STDOUT_FILENO);
        }
        ::execv(argv[0], argv.data());
        ::_exit(127);
    }
    closeQuietly(nullFd);
    // The parent's write end has to be closed before reading, or the loop below would never see
    // the end of the output.
    closeQuietly(pipeFds[1]);
    if (child < 0) {
        closeQuietly(pipeFds[0]);
        return -1;
    }
    if (output) {
        output->clear();
        char buffer[4096];
        for (;;) {
            const ssize_t n = ::read(pipeFds[0], buffer, sizeof buffer);
            if (n < 0 && errno == EINTR) {
                continue;
            }
            if (n <= 0) {
                break;
            }
            // Beyond the limit the output is still read but dropped, as a child writing to a full
            // pipe would block and never end.
            if (output->size() < kMaxOutput) {
                output->append(buffer, static_cast<std::size_t>(n));
            }
        }
        closeQuietly(pipeFds[0]);
    }
    int status = 0;
    // A signal may interrupt the wait, which is then repeated. Other errors give -1, such as
    // ECHILD when the host lets the system reap its children.
    while (::waitpid(child, &status, 0) < 0) {
        if (errno != EINTR) {
            return -1;
        }
    }
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

} // namespace kuvaro
