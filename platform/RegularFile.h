// SPDX-License-Identifier: GPL-2.0-or-later
// Opening a file for reading only when it is a plain file. A FIFO, a pipe or a device where a file of ours
// is expected (put there by mistake or by someone else) would make an ordinary open or read wait forever,
// and with it the host: such a thing is refused at once, without waiting for a writer or a device.
// Threads: CT, any thread that may do file I/O.
#pragma once

#include <cstdio>
#include <filesystem>

namespace kuvaro {

// The file at path (links followed), opened for binary reading; null when it is missing, unreadable or not
// a regular file. The caller closes it with std::fclose. The narrow form takes the system's own encoding of
// names (on Windows the ANSI code page), as std::fopen does.
std::FILE* openRegularFile(const char* path);
std::FILE* openRegularFile(const std::filesystem::path& path);

} // namespace kuvaro
