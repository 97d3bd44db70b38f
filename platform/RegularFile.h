// SPDX-License-Identifier: GPL-2.0-or-later
// Opening a file only when it is a plain file. A FIFO, a pipe or a device where a file of ours is expected
// (put there by mistake or by someone else) would make an ordinary open, read or write wait forever, and
// with it the host: such a thing is refused at once, without waiting for a reader, a writer or a device.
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

// The file at path (links followed) opened for binary writing and emptied, made (readable and writable as the
// user's file mask allows) when missing; null when path names something other than a regular file or it
// cannot be written. Narrow names as above; the caller closes it with std::fclose.
std::FILE* createRegularFile(const char* path);

} // namespace kuvaro
