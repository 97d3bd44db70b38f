// SPDX-License-Identifier: GPL-2.0-or-later
#include "platform/UserFiles.h"

#include <windows.h>

#include <atomic>
#include <shlobj.h>
#include <string>

namespace kuvaro {
namespace {

// Finds the per-user cache folder and replaces files whole, by filling a temporary file beside the
// target and moving it over the target once flushed. All threads share this counter; it only has
// to give distinct numbers, so relaxed order is enough.
std::atomic<unsigned> temporaryNumber{0};

bool writeAll(HANDLE file, const char* data, std::size_t size) {
    while (size > 0) {
        // WriteFile takes a 32-bit count, so large data goes in pieces of at most 1 GiB: 2.5 GiB
        // takes at least three calls.
        const DWORD chunk = size > 0x40000000u ? 0x40000000u : static_cast<DWORD>(size);
        DWORD written = 0;
        // Success with nothing written counts as failure, or the loop might never end.
        if (!WriteFile(file, data, chunk, &written, nullptr) || written == 0) {
            return false;
        }
        data += written;
        size -= written;
    }
    return true;
}

} // namespace

std::filesystem::path userCacheFolder() {
    wchar_t folder[MAX_PATH];
    if (SHGetFolderPathW(nullptr, CSIDL_LOCAL_APPDATA, nullptr, SHGFP_TYPE_CURRENT, folder) != S_OK) {
        return {};
    }
    return std::filesystem::path(folder) / L"KUVARO" / L"Cache";
}

bool replaceFileWhole(const std::filesystem::path& path, const FilePiece* pieces, std::size_t count) {
    // A name no other writer uses: this process's number and a count; CREATE_NEW refuses any that exists.
    HANDLE file = INVALID_HANDLE_VALUE;
    std::wstring temporary;
    // Each attempt takes a new number, which gets past files left by an earlier process with the
    // same id.
    for (int attempt = 0; attempt < 16 && file == INVALID_HANDLE_VALUE; ++attempt) {
        temporary = path.wstring() + L"." + std::to_wstring(GetCurrentProcessId()) + L"-" +
                    std::to_wstring(temporaryNumber.fetch_add(1, std::memory_order_relaxed));
        file = CreateFileW(temporary.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW, FILE_ATTRIBUTE_NORMAL,
                           nullptr);
    }
    if (file == INVALID_HANDLE_VALUE) {
        return false;
    }
    bool written = true;
    for (std::size_t i = 0; i < count && written; ++i) {
        written = writeAll(file, static_cast<const char*>(pieces[i].data), pieces[i].size);
    }
    written = written && FlushFileBuffers(file);
    // The file was opened without sharing, so it must be closed before the move. Closing first
    // also releases it when writing failed.
    if (!CloseHandle(file) || !written ||
        !MoveFileExW(temporary.c_str(), path.c_str(), MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH)) {
        DeleteFileW(temporary.c_str());
        return false;
    }
    return true;
}

} // namespace kuvaro
