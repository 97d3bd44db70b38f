// SPDX-License-Identifier: GPL-2.0-or-later
#include "core/ProgramFile.h"

#include "core/OS.h"

#include <cctype>
#include <cstdio>
#include <cstring>
#include <memory>
#include <new>

namespace kuvaro {
namespace {

// Saves the program to a file and loads it back, as a fixed big-endian header followed by the
// chunk bytes. Saving stops the voices, takes the chunk from getChunk and writes the header made
// for its size. Loading checks the header against the real file length and reads the whole chunk
// into its own buffer before it touches the engine, so a refused file leaves the running program
// as it was. Only then does it stop the voices and hand the chunk to setChunk.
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
constexpr std::size_t kPluginIdOffset = 16;
constexpr std::size_t kPluginVersionOffset = 20;
constexpr std::size_t kParameterCountOffset = 24;
constexpr std::size_t kNameOffset = 28;
constexpr std::size_t kChunkSizeOffset = 56;
// The two assertions tie the offsets to the sizes declared elsewhere: the name field must be 28
// bytes and the header 60, or the build stops.
static_assert(kNameOffset + kProgramFileNameSize == kChunkSizeOffset);
static_assert(kChunkSizeOffset + 4 == kProgramFileHeaderSize);

// unique_ptr calls this only for a non-null file, so each early return closes what was opened.
struct FileCloser {
    void operator()(std::FILE* file) const { std::fclose(file); }
};
using File = std::unique_ptr<std::FILE, FileCloser>;

} // namespace

std::uint32_t readBigEndian32(const unsigned char* bytes) {
    // Each byte is widened before its shift; as a plain int, a top byte of 0x80 or more would not
    // fit when shifted by 24.
    return (static_cast<std::uint32_t>(bytes[0]) << 24) | (static_cast<std::uint32_t>(bytes[1]) << 16) |
           (static_cast<std::uint32_t>(bytes[2]) << 8) | static_cast<std::uint32_t>(bytes[3]);
}

ProgramFileHeader makeProgramFileHeader(const char* programName, std::uint32_t chunkSize) {
    ProgramFileHeader header{};
    writeBigEndian32(&header[kMagicOffset], static_cast<std::uint32_t>(fourCharacters("CcnK")));
    // This size leaves out the magic and the size field itself: 60 - 8 = 52 plus the chunk, so a
    // 1000-byte chunk gives 1052.
    writeBigEndian32(&header[kByteSizeOffset],
                     static_cast<std::uint32_t>(kProgramFileHeaderSize - kTypeOffset) + chunkSize);
    writeBigEndian32(&header[kTypeOffset], static_cast<std::uint32_t>(fourCharacters("FPCh")));
    writeBigEndian32(&header[kVersionOffset], 1);
    writeBigEndian32(&header[kPluginIdOffset], static_cast<std::uint32_t>(kUniqueId));
    writeBigEndian32(&header[kPluginVersionOffset], 1);
    writeBigEndian32(&header[kParameterCountOffset], 1);
    // At most 27 characters are copied; the header starts zeroed, so the rest of the field is
    // already NUL.
    for (std::size_t i = 0; i + 1 < kProgramFileNameSize && programName[i]; ++i) {
        header[kNameOffset + i] = static_cast<unsigned char>(programName[i]);
    }
    writeBigEndian32(&header[kChunkSizeOffset], chunkSize);
    return header;
}

std::string programFileName(const char* name) {
    std::string result = name;
    static constexpr char kExtension[] = ".fxp";
    const std::size_t length = result.size();
    // The length test comes first, as length - 4 would wrap for a shorter name. Case is ignored:
    // "a.FXP" stays, "a" becomes "a.fxp".
    bool hasExtension = length >= 4;
    for (std::size_t i = 0; hasExtension && i < 4; ++i) {
        hasExtension = std::tolower(static_cast<unsigned char>(result[length - 4 + i])) == kExtension[i];
    }
    if (!hasExtension) {
        result += kExtension;
    }
    return result;
}

bool OS::saveProgramFile(const char* fileName) {
    AudioGuardScope scope(guard);
    soundEngine.stopAllVoices();
    const std::string path = programFileName(fileName);
    File file(std::fopen(path.c_str(), "wb"));
    if (!file) {
        return false;
    }
    void* chunk = nullptr;
    // The chunk points into this object's own copy: it must not be freed, and another getChunk
    // overwrites it.
    const std::int32_t size = getChunk(&chunk, true);
    // The file's name field holds the text the host would see, with ':' shown as '-'.
    char name[sizeof currentProgram->name];
    std::size_t i = 0;
    for (; i + 1 < sizeof name && currentProgram->name[i]; ++i) {
        name[i] = currentProgram->name[i] == ':' ? '-' : currentProgram->name[i];
    }
    name[i] = 0;
    const ProgramFileHeader header = makeProgramFileHeader(name, static_cast<std::uint32_t>(size));
    const bool written =
        std::fwrite(header.data(), 1, header.size(), file.get()) == header.size() &&
        std::fwrite(chunk, 1, static_cast<std::size_t>(size), file.get()) == static_cast<std::size_t>(size);
    // Closing flushes buffered bytes, so a write error may show only here. It stands first to run
    // even after a failed write, and release keeps the deleter from closing twice.
    return std::fclose(file.release()) == 0 && written;
}

bool OS::loadProgramFile(const char* fileName) {
    File file(std::fopen(fileName, "rb"));
    if (!file) {
        return false;
    }
    // Zeroed so that a short file leaves defined bytes for the identifier test; the length read is
    // checked further down.
    ProgramFileHeader header{};
    const std::size_t headerBytes = std::fread(header.data(), 1, header.size(), file.get());
    if (readBigEndian32(&header[kPluginIdOffset]) != static_cast<std::uint32_t>(kUniqueId)) {
        return false;
    }
    // A chunk size that the file cannot hold, or that no program of ours has, changes nothing and allocates
    // nothing.
    const std::uint32_t chunkSize = readBigEndian32(&header[kChunkSizeOffset]);
    long fileSize = -1;
    if (std::fseek(file.get(), 0, SEEK_END) == 0) {
        fileSize = std::ftell(file.get());
    }
    // A negative size is ruled out before the cast to unsigned. A 1000-byte chunk needs at least
    // 1060 bytes, and extra bytes at the end are accepted. The seek returns from the end of the
    // file to the chunk.
    if (headerBytes < header.size() || chunkSize > kMaxProgramFileChunk || fileSize < 0 ||
        static_cast<unsigned long>(fileSize) < kProgramFileHeaderSize + chunkSize ||
        std::fseek(file.get(), static_cast<long>(kProgramFileHeaderSize), SEEK_SET) != 0) {
        return false;
    }
    std::unique_ptr<unsigned char[]> chunk(new (std::nothrow) unsigned char[chunkSize ? chunkSize : 1]);
    if (!chunk || std::fread(chunk.get(), 1, chunkSize, file.get()) != chunkSize) {
        return false;
    }
    {
        // This scope ends before setChunk, which takes the content library's lock and calls the
        // host.
        AudioGuardScope scope(guard);
        soundEngine.stopAllVoices();
    }
    setChunk(chunk.get(), static_cast<std::int32_t>(chunkSize), true);
    return true;
}

} // namespace kuvaro
