// SPDX-License-Identifier: GPL-2.0-or-later
#include "host/validator/ModuleProcess.h"

#include "host/validator/posix/ChildProcess.h"

#include <fcntl.h>
#include <unistd.h>

#include <iostream>

namespace kuvaro::host {

// Runs one validator module in a forked child, on top of ChildProcess. The child sends its stderr
// to a file and runs the module's body on the pipe, which the parent empties through read(). As a
// fork, it works on its own copy of the context, so its changes there never reach the parent and
// findings have to travel through the pipe.
struct ModuleProcess::Handles {
    ChildProcess child;
};

ModuleProcess::ModuleProcess() : handles_(std::make_unique<Handles>()) {}

ModuleProcess::~ModuleProcess() = default;

bool ModuleProcess::start(const ValidatorModule& module, ValidatorContext& context,
                          const std::string& errorFile, std::string& error) {
    const auto body = [&](int fd) {
        // Emptied at each start; if the file cannot be opened, the module still runs and keeps the
        // inherited stderr.
        const int errors = ::open(errorFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        if (errors >= 0) {
            ::dup2(errors, STDERR_FILENO);
            ::close(errors);
        }
        return runModuleBody(module, context, fd);
    };
    if (!handles_->child.start(body, ChildProcess::Exit::normal)) {
        error = "cannot start the module's process";
        return false;
    }
    return true;
}

long ModuleProcess::read(char* buffer, std::size_t size, int milliseconds) {
    return handles_->child.read(buffer, size, milliseconds);
}

bool ModuleProcess::wait(int milliseconds) {
    ChildProcess& child = handles_->child;
    if (!child.wait(milliseconds)) {
        return false;
    }
    // Copied only once the child has ended, so these fields mean nothing before wait() returns
    // true.
    crashed_ = child.crashed();
    crash_ = child.crash();
    exitCode_ = child.exitCode();
    return true;
}

void ModuleProcess::kill() {
    handles_->child.kill();
}

int moduleChildMain(int, char**) {
    std::cerr << "kuvaro-host: validate-module is the Windows validator's own command\n";
    return 2;
}

} // namespace kuvaro::host
