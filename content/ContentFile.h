// SPDX-License-Identifier: GPL-2.0-or-later
// The content file as the reader opens it: binary, read only, with 64-bit offsets on every platform.
// CT/OFF only: it does file I/O, never on the audio thread.
#pragma once

#include <cstdint>
#include <cstdio>

namespace kuvaro {

inline constexpr const char* kContentFileName = "KUVARO-DEMO.zbk";

class ContentFile {
public:
    explicit ContentFile(const char* path);
    ~ContentFile();
    ContentFile(const ContentFile&) = delete;
    ContentFile& operator=(const ContentFile&) = delete;

    bool isOpen() const { return file_ != nullptr; }
    // The file's size in bytes, taken when it was opened; 0 when it is not open.
    std::uint64_t size() const { return size_; }
    // Reads exactly count bytes from offset; false when the file ends before or cannot be read.
    bool readAt(std::uint64_t offset, void* data, std::size_t count);

private:
    std::FILE* file_ = nullptr;
    std::uint64_t size_ = 0;
};

} // namespace kuvaro
