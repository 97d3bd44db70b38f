// SPDX-License-Identifier: GPL-2.0-or-later
// Runs a helper program (a dialog) without a shell: the arguments go to it as a list, never as command text.
// Threads: CT, waits for the program it runs.
#pragma once

#include <string>
#include <vector>

namespace kuvaro {

// The full path of an executable found on PATH, or empty.
std::string findProgram(const char* name);

// Whether a graphical session is there to show a dialog on.
bool displayAvailable();

// Runs program (a full path) with arguments (argv[1..]) and waits for it to end. Its standard input is
// /dev/null and its error output is discarded; when output is given, its standard output is collected there
// (at most 1 MiB). Returns the exit status, or -1 when it could not be started or did not exit normally.
int runProgram(const std::string& program, const std::vector<std::string>& arguments, std::string* output);

} // namespace kuvaro
