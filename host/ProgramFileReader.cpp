// SPDX-License-Identifier: GPL-2.0-or-later
#include "host/ProgramFileReader.h"

#include "host/FileBytes.h"

#include <cstring>

namespace kuvaro::host {
namespace {

constexpr std::size_t kHeaderSize = 60;
constexpr std::size_t kMaxProgramFile = 16u << 20;

std::uint32_t bigEndian32(const unsigned char* bytes) {
    return (std::uint32_t(bytes[0]) << 24) | (std::uint32_t(bytes[1]) << 16) |
           (std::uint32_t(bytes[2]) << 8) | std::uint32_t(bytes[3]);
}

} // namespace

bool readProgramFileChunk(const std::string& path, ProgramFileChunk& program, std::string& error) {
    std::vector<unsigned char> bytes;
    if (!readWholeFile(path, kMaxProgramFile, bytes, error)) {
        return false;
    }
    if (bytes.size() < kHeaderSize || std::memcmp(bytes.data(), "CcnK", 4) != 0) {
        error = path + " is not a VST 2 program file";
        return false;
    }
    if (std::memcmp(bytes.data() + 8, "FPCh", 4) != 0) {
        error = path + " is a program file without an opaque chunk (type is not FPCh)";
        return false;
    }
    const std::uint32_t size = bigEndian32(bytes.data() + 56);
    if (size > bytes.size() - kHeaderSize) {
        error = path + " claims a chunk of " + std::to_string(size) + " bytes but holds " +
                std::to_string(bytes.size() - kHeaderSize);
        return false;
    }
    program.pluginId = static_cast<std::int32_t>(bigEndian32(bytes.data() + 16));
    program.programName.assign(reinterpret_cast<const char*>(bytes.data() + 28),
                               strnlen(reinterpret_cast<const char*>(bytes.data() + 28), 28));
    program.chunk.assign(bytes.begin() + kHeaderSize, bytes.begin() + kHeaderSize + size);
    return true;
}

} // namespace kuvaro::host
