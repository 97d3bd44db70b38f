// SPDX-License-Identifier: GPL-2.0-or-later
#include "content/ContentFile.h"

#include "platform/RegularFile.h"

namespace kuvaro {
namespace {

// The C library's seek takes a long, which is 32 bits on Windows; content files may pass 2 GiB.
bool seekTo(std::FILE* file, std::uint64_t offset, int whence) {
#ifdef _WIN32
    return _fseeki64(file, static_cast<__int64>(offset), whence) == 0;
#else
    return fseeko(file, static_cast<off_t>(offset), whence) == 0;
#endif
}

std::int64_t position(std::FILE* file) {
#ifdef _WIN32
    return _ftelli64(file);
#else
    return ftello(file);
#endif
}

} // namespace

// Only a regular file: a FIFO or a device named like the content file would keep the host waiting.
ContentFile::ContentFile(const char* path) : file_(openRegularFile(path)) {
    if (!file_) {
        return;
    }
    if (seekTo(file_, 0, SEEK_END)) {
        const std::int64_t end = position(file_);
        size_ = end > 0 ? static_cast<std::uint64_t>(end) : 0;
    }
    seekTo(file_, 0, SEEK_SET);
}

ContentFile::~ContentFile() {
    if (file_) {
        std::fclose(file_);
    }
}

bool ContentFile::readAt(std::uint64_t offset, void* data, std::size_t count) {
    if (!file_ || !seekTo(file_, offset, SEEK_SET)) {
        return false;
    }
    return std::fread(data, 1, count, file_) == count;
}

} // namespace kuvaro
