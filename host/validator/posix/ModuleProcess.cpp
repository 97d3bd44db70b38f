// SPDX-License-Identifier: GPL-2.0-or-later
#include "host/validator/ModuleProcess.h"

#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <poll.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <iostream>

namespace kuvaro::host {

struct ModuleProcess::Handles {
    pid_t pid = -1;
    int fd = -1;
};

ModuleProcess::ModuleProcess() : handles_(std::make_unique<Handles>()) {}

ModuleProcess::~ModuleProcess() {
    if (handles_->fd >= 0) {
        ::close(handles_->fd);
    }
}

bool ModuleProcess::start(const ValidatorModule& module, ValidatorContext& context,
                          const std::string& errorFile, std::string& error) {
    int fds[2];
    if (::pipe(fds) != 0) {
        error = "cannot create a pipe for the module's process";
        return false;
    }
    const pid_t pid = ::fork();
    if (pid < 0) {
        ::close(fds[0]);
        ::close(fds[1]);
        error = "cannot start the module's process";
        return false;
    }
    if (pid == 0) {
        ::close(fds[0]);
        const int errors = ::open(errorFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        if (errors >= 0) {
            ::dup2(errors, STDERR_FILENO);
            ::close(errors);
        }
        const int status = runModuleBody(module, context, fds[1]);
        ::close(fds[1]);
        // A normal exit, so that a leak checker in a sanitizer build looks at what the plug-in left behind.
        std::exit(status);
    }
    ::close(fds[1]);
    handles_->pid = pid;
    handles_->fd = fds[0];
    return true;
}

long ModuleProcess::read(char* buffer, std::size_t size, int milliseconds) {
    for (;;) {
        pollfd poller{handles_->fd, POLLIN, 0};
        const int ready = ::poll(&poller, 1, milliseconds);
        if (ready < 0 && errno == EINTR) {
            continue;
        }
        if (ready == 0) {
            return -1;
        }
        const ssize_t n = ::read(handles_->fd, buffer, size);
        if (n < 0 && errno == EINTR) {
            continue;
        }
        return n > 0 ? static_cast<long>(n) : 0;
    }
}

bool ModuleProcess::wait(int milliseconds) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(milliseconds);
    int status = 0;
    for (;;) {
        if (::waitpid(handles_->pid, &status, WNOHANG) == handles_->pid) {
            break;
        }
        if (std::chrono::steady_clock::now() >= deadline) {
            return false;
        }
        ::usleep(2000);
    }
    handles_->pid = -1;
    if (WIFSIGNALED(status)) {
        crashed_ = true;
        const char* name = ::strsignal(WTERMSIG(status));
        crash_ = "signal " + std::to_string(WTERMSIG(status)) + " (" + (name ? name : "?") + ")";
    } else {
        exitCode_ = WIFEXITED(status) ? WEXITSTATUS(status) : 1;
    }
    return true;
}

void ModuleProcess::kill() {
    if (handles_->pid > 0) {
        ::kill(handles_->pid, SIGKILL);
        int status = 0;
        ::waitpid(handles_->pid, &status, 0);
        handles_->pid = -1;
    }
}

int moduleChildMain(int, char**) {
    std::cerr << "kuvaro-host: validate-module is the Windows validator's own command\n";
    return 2;
}

} // namespace kuvaro::host
