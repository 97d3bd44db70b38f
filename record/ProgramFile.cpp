// SPDX-License-Identifier: GPL-2.0-or-later
#include "record/ProgramFile.h"

#include "record/PluginIdentity.h"

#include <cctype>
#include <cstdio>
#include <cstring>

namespace kuvaro {
namespace {

// Builds a program file in memory and settles its file name. programFileBytes asks
// makeProgramFileHeader for the big-endian header, then copies header and record into one vector.
// readBigEndian32 is the inverse of the writer used for the header fields. Nothing is shared
// between calls.
void writeBigEndian32(unsigned char* bytes, std::uint32_t value) {
    bytes[0] = static_cast<unsigned char>(value >> 24);
    bytes[1] = static_cast<unsigned char>(value >> 16);
    bytes[2] = static_cast<unsigned char>(value >> 8);
    bytes[3] = static_cast<unsigned char>(value);
}

constexpr std::size_t kMagicOffset = 0;
constexpr std::size_t kByteSizeOffset = 4;
constexpr std::size_t kTypeOffset = 8;
constexpr std::size_t kVersionOffset = 12;
constexpr std::size_t kPluginVersionOffset = 20;
constexpr std::size_t kParameterCountOffset = 24;
// The name fills bytes 28 to 55 and the chunk size bytes 56 to 59, so the chunk starts at 60.
static_assert(kProgramFileNameOffset + kProgramFileNameSize == kProgramFileChunkSizeOffset);
static_assert(kProgramFileChunkSizeOffset + 4 == kProgramFileHeaderSize);

} // namespace

// Each byte is widened before its shift, because a promoted int could not hold a top byte of 0x80
// or more shifted by 24.
std::uint32_t readBigEndian32(const unsigned char* bytes) {
    return (static_cast<std::uint32_t>(bytes[0]) << 24) | (static_cast<std::uint32_t>(bytes[1]) << 16) |
           (static_cast<std::uint32_t>(bytes[2]) << 8) | static_cast<std::uint32_t>(bytes[3]);
}

ProgramFileHeader makeProgramFileHeader(const char* programName, std::uint32_t chunkSize) {
    ProgramFileHeader header{};
    writeBigEndian32(&header[kMagicOffset], static_cast<std::uint32_t>(fourCharacters("CcnK")));
    // Counts the bytes after this field: 60 - 8 = 52 plus the chunk, so a 4064-byte chunk gives
    // 4116.
    writeBigEndian32(&header[kByteSizeOffset],
                     static_cast<std::uint32_t>(kProgramFileHeaderSize - kTypeOffset) + chunkSize);
    writeBigEndian32(&header[kTypeOffset], static_cast<std::uint32_t>(fourCharacters("FPCh")));
    writeBigEndian32(&header[kVersionOffset], 1);
    writeBigEndian32(&header[kProgramFilePluginIdOffset], static_cast<std::uint32_t>(kUniqueId));
    writeBigEndian32(&header[kPluginVersionOffset], 1);
    writeBigEndian32(&header[kParameterCountOffset], 1);
    // The header starts zeroed, so stopping one short of the field leaves the name terminated and
    // its tail clear.
    for (std::size_t i = 0; i + 1 < kProgramFileNameSize && programName[i]; ++i) {
        header[kProgramFileNameOffset + i] = static_cast<unsigned char>(programName[i]);
    }
    writeBigEndian32(&header[kProgramFileChunkSizeOffset], chunkSize);
    return header;
}

std::string programFileName(const char* name) {
    std::string result = name;
    static constexpr char kExtension[] = ".fxp";
    const std::size_t length = result.size();
    // Tested first, so that length - 4 cannot wrap on a short name. "Kit.FXP" stays as it is, and
    // "Kit.fx" becomes "Kit.fx.fxp".
    bool hasExtension = length >= 4;
    for (std::size_t i = 0; hasExtension && i < 4; ++i) {
        // The cast matters: tolower is undefined for negative values other than EOF.
        hasExtension = std::tolower(static_cast<unsigned char>(result[length - 4 + i])) == kExtension[i];
    }
    if (!hasExtension) {
        result += kExtension;
    }
    return result;
}

std::vector<unsigned char> programFileBytes(const Program& program) {
    const ProgramFileHeader header =
        makeProgramFileHeader(program.name, static_cast<std::uint32_t>(sizeof program));
    std::vector<unsigned char> bytes(header.size() + sizeof program);
    std::memcpy(bytes.data(), header.data(), header.size());
    std::memcpy(bytes.data() + header.size(), &program, sizeof program);
    return bytes;
}

} // namespace kuvaro
