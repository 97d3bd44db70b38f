// SPDX-License-Identifier: GPL-2.0-or-later
#include "platform/RegularFile.h"

#include <fcntl.h>
#include <io.h>
#include <windows.h>

namespace kuvaro {
namespace {

// A name that is a folder or a device by its attributes is not opened at all: opening a device (a serial
// port, a console, a pipe's name) may wait or act on it.
bool lookLikeAFile(DWORD attributes) {
    return attributes != INVALID_FILE_ATTRIBUTES &&
           (attributes & (FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_DEVICE)) == 0;
}

// What was opened must be a file on a disk (not a pipe, console or other character device) and not a
// folder; it is then handed to the C library.
std::FILE* asRegularFile(HANDLE handle, int access, const char* mode) {
    if (handle == INVALID_HANDLE_VALUE) {
        return nullptr;
    }
    BY_HANDLE_FILE_INFORMATION information{};
    if (GetFileType(handle) != FILE_TYPE_DISK || !GetFileInformationByHandle(handle, &information) ||
        (information.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0) {
        CloseHandle(handle);
        return nullptr;
    }
    const int fd = _open_osfhandle(reinterpret_cast<intptr_t>(handle), access | _O_BINARY);
    if (fd < 0) {
        CloseHandle(handle);
        return nullptr;
    }
    std::FILE* file = _fdopen(fd, mode);
    if (!file) {
        _close(fd);
    }
    return file;
}

constexpr DWORD kShare = FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE;

} // namespace

std::FILE* openRegularFile(const char* path) {
    if (!lookLikeAFile(GetFileAttributesA(path))) {
        return nullptr;
    }
    return asRegularFile(
        CreateFileA(path, GENERIC_READ, kShare, nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr),
        _O_RDONLY, "rb");
}

std::FILE* openRegularFile(const std::filesystem::path& path) {
    if (!lookLikeAFile(GetFileAttributesW(path.c_str()))) {
        return nullptr;
    }
    return asRegularFile(CreateFileW(path.c_str(), GENERIC_READ, kShare, nullptr, OPEN_EXISTING,
                                     FILE_ATTRIBUTE_NORMAL, nullptr),
                         _O_RDONLY, "rb");
}

std::FILE* createRegularFile(const char* path) {
    // A missing name is made; one that is there must look like a file.
    const DWORD attributes = GetFileAttributesA(path);
    if (attributes != INVALID_FILE_ATTRIBUTES && !lookLikeAFile(attributes)) {
        return nullptr;
    }
    return asRegularFile(
        CreateFileA(path, GENERIC_WRITE, kShare, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr),
        _O_WRONLY, "wb");
}

} // namespace kuvaro
