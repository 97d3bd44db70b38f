// SPDX-License-Identifier: GPL-2.0-or-later
#include "host/ProgramFileReader.h"

#include "host/FileBytes.h"
#include "record/ProgramFile.h"

#include <cstring>

namespace kuvaro::host {
namespace {

// Loads a VST 2 program file whole, checks magic, type and chunk size in turn, and fills the
// caller's struct only after every check has passed, so a rejected file leaves it unchanged.
constexpr std::size_t kMaxProgramFile = 16u << 20;

} // namespace

bool readProgramFileChunk(const std::string& path, ProgramFileChunk& program, std::string& error) {
    std::vector<unsigned char> bytes;
    if (!readWholeFile(path, kMaxProgramFile, bytes, error)) {
        return false;
    }
    // The size test comes first, so header fields are read only once a whole header is present; it
    // also keeps the subtraction below from wrapping.
    if (bytes.size() < kProgramFileHeaderSize || std::memcmp(bytes.data(), "CcnK", 4) != 0) {
        error = path + " is not a VST 2 program file";
        return false;
    }
    if (std::memcmp(bytes.data() + 8, "FPCh", 4) != 0) {
        error = path + " is a program file without an opaque chunk (type is not FPCh)";
        return false;
    }
    const std::uint32_t size = readBigEndian32(bytes.data() + kProgramFileChunkSizeOffset);
    // Only a claim larger than the file is refused; bytes after the chunk are left out.
    if (size > bytes.size() - kProgramFileHeaderSize) {
        error = path + " claims a chunk of " + std::to_string(size) + " bytes but holds " +
                std::to_string(bytes.size() - kProgramFileHeaderSize);
        return false;
    }
    if (size == 0) {
        error = path + " holds an empty chunk (chunk size 0): it carries no program to restore";
        return false;
    }
    program.pluginId = static_cast<std::int32_t>(readBigEndian32(bytes.data() + kProgramFilePluginIdOffset));
    const char* name = reinterpret_cast<const char*>(bytes.data() + kProgramFileNameOffset);
    // A name that fills its field has no terminator, hence the bounded length.
    program.programName.assign(name, strnlen(name, kProgramFileNameSize));
    program.chunk.assign(bytes.begin() + kProgramFileHeaderSize,
                         bytes.begin() + kProgramFileHeaderSize + size);
    return true;
}

} // namespace kuvaro::host
