// SPDX-License-Identifier: GPL-2.0-or-later
// One validator module in a process of its own, sending its records through a pipe: a fork on POSIX, the
// host's own program started again on Windows (`kuvaro-host validate-module`, see moduleChildMain). Host
// thread only.
// Threads: CT, the validator's main thread.
#pragma once

#include "host/validator/ModuleRunner.h"

#include <cstddef>
#include <memory>
#include <string>

namespace kuvaro::host {

class ModuleProcess {
public:
    ModuleProcess();
    ~ModuleProcess();
    ModuleProcess(const ModuleProcess&) = delete;
    ModuleProcess& operator=(const ModuleProcess&) = delete;

    // Starts `module`; what it writes to its error output goes to `errorFile`. False, with the reason in
    // `error`, when no process could be started.
    bool start(const ValidatorModule& module, ValidatorContext& context, const std::string& errorFile,
               std::string& error);
    // What the module sent, waiting at most `milliseconds`: the byte count, 0 at the end of its output, or
    // -1 when nothing came in time.
    long read(char* buffer, std::size_t size, int milliseconds);
    // Waits at most `milliseconds` for the process to end; false while it still runs.
    bool wait(int milliseconds);
    void kill();

    // How it ended, once wait() returned true: a crash (with its description) or an exit status.
    bool crashed() const { return crashed_; }
    const std::string& crash() const { return crash_; }
    int exitCode() const { return exitCode_; }

    struct Handles;

private:
    std::unique_ptr<Handles> handles_;
    bool crashed_ = false;
    std::string crash_;
    int exitCode_ = 0;
};

// The module's side, in its own process: runs it with a reporter on `fd` and returns the process's status.
// Its error output is already where start() put it.
int runModuleBody(const ValidatorModule& module, ValidatorContext& context, int fd);

// `kuvaro-host validate-module ...` on Windows: the child side of start(). Elsewhere it is not a command.
int moduleChildMain(int argc, char** argv);

} // namespace kuvaro::host
