// SPDX-License-Identifier: GPL-2.0-or-later
// Windows has no fork: the validator starts its own program again for each module, as
// `kuvaro-host validate-module NAME CONTEXT-FILE PIPE`, with the context written to a file of the run's
// folder and the write end of a pipe inherited by the child.
#include "host/validator/ModuleProcess.h"

#include "host/validator/ValidateCommand.h"

#include <fcntl.h>
#include <io.h>
#include <windows.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iostream>
#include <sstream>

namespace kuvaro::host {
namespace {

// Runs one validator module in a child process and carries its output back through a pipe. In the
// parent, start writes the context as key=value lines, creates the pipe and launches the program;
// in the child, moduleChildMain reads that file, turns the handle number from its command line
// into a file descriptor and runs the module body on it. The parent then calls read for output and
// wait or kill for the end. These three use handles_ without checking it, so start must have
// succeeded first.
std::string joined(const std::vector<std::string>& items) {
    std::string text;
    for (const std::string& item : items) {
        text += (text.empty() ? "" : ",") + item;
    }
    return text;
}

// The keys must match those readContext tests for, as it passes over a key it does not know. Flags
// become 1 or 0, and the notes 60 and 64 become "notes=60 64 ".
bool writeContext(const ValidatorContext& context, const std::string& path) {
    std::ofstream out(path, std::ios::binary);
    const ValidateOptions& options = context.options;
    out << "plugin=" << options.pluginPath << "\n"
        << "content=" << options.contentDir << "\n"
        << "seed=" << options.seed << "\n"
        << "quick=" << (options.quick ? 1 : 0) << "\n"
        << "modules=" << joined(options.modules) << "\n"
        << "timeScale=" << options.timeScale << "\n"
        << "display=" << context.display << "\n"
        << "created=" << (context.created ? 1 : 0) << "\n"
        << "runFolder=" << context.runFolder << "\n"
        << "notes=";
    for (int note : context.soundingNotes) {
        out << note << " ";
    }
    out << "\n";
    return static_cast<bool>(out);
}

// Splits each line at its first '=', so a value may hold more of them: "content=C:/a=b" gives
// "C:/a=b". A line without one fails the whole read. A file that cannot be opened yields no lines
// and fails by the empty pluginPath at the end.
bool readContext(const std::string& path, ValidatorContext& context) {
    std::ifstream in(path, std::ios::binary);
    ValidateOptions& options = context.options;
    for (std::string line; std::getline(in, line);) {
        const std::size_t equals = line.find('=');
        if (equals == std::string::npos) {
            return false;
        }
        const std::string key = line.substr(0, equals);
        const std::string value = line.substr(equals + 1);
        std::istringstream numbers(value);
        if (key == "plugin") {
            options.pluginPath = value;
        } else if (key == "content") {
            options.contentDir = value;
        } else if (key == "seed") {
            numbers >> options.seed;
        } else if (key == "quick") {
            options.quick = value == "1";
        } else if (key == "modules") {
            std::string item;
            std::istringstream items(value);
            // An empty value yields no item, so an empty module list comes back empty.
            while (std::getline(items, item, ',')) {
                options.modules.push_back(item);
            }
        } else if (key == "timeScale") {
            numbers >> options.timeScale;
        } else if (key == "display") {
            context.display = value;
        } else if (key == "created") {
            context.created = value == "1";
        } else if (key == "runFolder") {
            context.runFolder = value;
        } else if (key == "notes") {
            for (int note; numbers >> note;) {
                context.soundingNotes.push_back(note);
            }
        }
    }
    return !options.pluginPath.empty();
}

} // namespace

// Both stay null until start succeeds, which is what the destructor tests for.
struct ModuleProcess::Handles {
    HANDLE process = nullptr;
    HANDLE output = nullptr;
};

ModuleProcess::ModuleProcess() : handles_(std::make_unique<Handles>()) {}

// Closing the handles does not end the child; one that is still running goes on unless kill was
// called.
ModuleProcess::~ModuleProcess() {
    if (handles_->output) {
        CloseHandle(handles_->output);
    }
    if (handles_->process) {
        CloseHandle(handles_->process);
    }
}

bool ModuleProcess::start(const ValidatorModule& module, ValidatorContext& context,
                          const std::string& errorFile, std::string& error) {
    const std::string contextFile = context.runFolder + "/" + module.name + ".context";
    if (!writeContext(context, contextFile)) {
        error = "cannot write the module's context to " + contextFile;
        return false;
    }
    // The TRUE makes every handle created with these attributes inheritable: both pipe ends and
    // the error file.
    SECURITY_ATTRIBUTES inherited{sizeof(SECURITY_ATTRIBUTES), nullptr, TRUE};
    HANDLE readEnd = nullptr;
    HANDLE writeEnd = nullptr;
    if (!CreatePipe(&readEnd, &writeEnd, &inherited, 0)) {
        error = "cannot create a pipe for the module's process";
        return false;
    }
    // The child needs only the write end, so the read end is taken out of what it inherits.
    SetHandleInformation(readEnd, HANDLE_FLAG_INHERIT, 0);
    HANDLE errors = CreateFileA(errorFile.c_str(), GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE,
                                &inherited, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
    char program[MAX_PATH];
    GetModuleFileNameA(nullptr, program, sizeof program);
    // An inherited handle has the same value in the child, so its number is enough to pass it on:
    // 0x1A4 goes as "420" and is parsed back to the same handle. The quotes keep a path with
    // spaces in one argument.
    std::string command = std::string("\"") + program + "\" validate-module " + module.name + " \"" +
                          contextFile + "\" " + std::to_string(reinterpret_cast<std::uintptr_t>(writeEnd));
    STARTUPINFOA startup{};
    startup.cb = sizeof startup;
    startup.dwFlags = STARTF_USESTDHANDLES;
    startup.hStdInput = GetStdHandle(STD_INPUT_HANDLE);
    // Standard output and error share the one file; if it could not be opened, both go to the
    // parent's error output.
    startup.hStdOutput = errors != INVALID_HANDLE_VALUE ? errors : GetStdHandle(STD_ERROR_HANDLE);
    startup.hStdError = startup.hStdOutput;
    PROCESS_INFORMATION info{};
    const BOOL started =
        CreateProcessA(program, command.data(), nullptr, nullptr, TRUE, 0, nullptr, nullptr, &startup, &info);
    // The parent has to give up its own write end: while it stayed open, the pipe would not break
    // when the child ends, and read would go on reporting timeouts.
    CloseHandle(writeEnd);
    if (errors != INVALID_HANDLE_VALUE) {
        CloseHandle(errors);
    }
    if (!started) {
        CloseHandle(readEnd);
        error = "cannot start the module's process (error " + std::to_string(GetLastError()) + ")";
        return false;
    }
    CloseHandle(info.hThread);
    handles_->process = info.hProcess;
    handles_->output = readEnd;
    return true;
}

// Returns the number of bytes read, 0 when the pipe is closed or the read fails, and -1 when time
// runs out with nothing there. The pipe is looked at before the clock, so a limit of 0 still picks
// up waiting bytes. With 100 bytes waiting and a size of 64, this call returns 64 and the next
// finds the other 36.
long ModuleProcess::read(char* buffer, std::size_t size, int milliseconds) {
    // Anonymous pipes cannot be read with a time limit: look before reading.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(milliseconds);
    for (;;) {
        DWORD available = 0;
        if (!PeekNamedPipe(handles_->output, nullptr, 0, nullptr, &available, nullptr)) {
            return 0; // the module closed its end
        }
        if (available > 0) {
            DWORD got = 0;
            const DWORD wanted = static_cast<DWORD>(std::min<std::size_t>(size, available));
            return ReadFile(handles_->output, buffer, wanted, &got, nullptr) ? static_cast<long>(got) : 0;
        }
        if (std::chrono::steady_clock::now() >= deadline) {
            return -1;
        }
        Sleep(2);
    }
}

// False leaves the results untouched, and the call can be repeated. On true, an exit code of 2 is
// stored in exitCode_, while 0xC0000005 sets crashed_ and makes crash_ "exception 0xC0000005".
bool ModuleProcess::wait(int milliseconds) {
    if (WaitForSingleObject(handles_->process, static_cast<DWORD>(milliseconds)) != WAIT_OBJECT_0) {
        return false;
    }
    DWORD code = 1;
    GetExitCodeProcess(handles_->process, &code);
    // An unhandled exception ends a process with its code (0xC0000005 for an access violation).
    if (code >= 0xC0000000u) {
        char text[32];
        std::snprintf(text, sizeof text, "exception 0x%08lX", static_cast<unsigned long>(code));
        crashed_ = true;
        crash_ = text;
    } else {
        exitCode_ = static_cast<int>(code);
    }
    return true;
}

// TerminateProcess only begins the end, so the wait allows up to five seconds for the process to
// be gone.
void ModuleProcess::kill() {
    TerminateProcess(handles_->process, 1);
    WaitForSingleObject(handles_->process, 5000);
}

// argv starts at the module's name, not at the program or the subcommand. A result of 2 is
// returned for each failure before the module body runs; after that the body's own status is
// passed on.
int moduleChildMain(int argc, char** argv) {
    if (argc != 3) {
        std::cerr << "kuvaro-host validate-module: NAME CONTEXT-FILE PIPE\n";
        return 2;
    }
    const ValidatorModule* module = findValidatorModule(argv[0]);
    ValidatorContext context;
    if (!module || !readContext(argv[1], context)) {
        std::cerr << "kuvaro-host validate-module: no module " << argv[0] << " or no context in " << argv[1]
                  << "\n";
        return 2;
    }
    const auto pipe =
        reinterpret_cast<HANDLE>(static_cast<std::uintptr_t>(std::strtoull(argv[2], nullptr, 10)));
    // From here the descriptor owns the handle: _close releases both, so the handle must not be
    // closed separately.
    const int fd = _open_osfhandle(reinterpret_cast<intptr_t>(pipe), _O_WRONLY | _O_BINARY);
    if (fd < 0) {
        std::cerr << "kuvaro-host validate-module: the pipe " << argv[2] << " is not inherited\n";
        return 2;
    }
    const int status = runModuleBody(*module, context, fd);
    _close(fd);
    return status;
}

} // namespace kuvaro::host
