// SPDX-License-Identifier: GPL-2.0-or-later
// The record that follows the 4064-byte program in a chunk and in a program file: the plug-in's state beyond
// the program (the "Host tempo" switch), versioned, so that the program's bytes keep their meaning and older
// builds, which read only those, still load newer chunks and files. Little-endian like the program. A plain
// record and pure functions: any thread.
#pragma once

#include <cstddef>
#include <cstdint>

namespace kuvaro {

struct ProgramExtension {
    char tag[4];           // "KVXT"
    std::uint32_t version; // 1
    std::uint32_t size;    // bytes after this field: 4 in version 1
    std::uint32_t flags;   // bit 0: the slots follow the host's tempo
};

static_assert(sizeof(ProgramExtension) == 16);
static_assert(offsetof(ProgramExtension, version) == 4);
static_assert(offsetof(ProgramExtension, size) == 8);
static_assert(offsetof(ProgramExtension, flags) == 12);

inline constexpr std::uint32_t kProgramExtensionVersion = 1;
// The state a build writes (the VST 2 chunk, the LV2 state, a program file's chunk): the 4064-byte program,
// then this record.
inline constexpr std::size_t kChunkSize = 4064 + sizeof(ProgramExtension);
inline constexpr std::uint32_t kFollowHostTempoFlag = 1;

ProgramExtension makeProgramExtension(bool followHostTempo);

enum class ExtensionRead {
    read,      // a version 1 record: `flags` holds its flags
    absent,    // nothing after the program (a chunk of an older build)
    truncated, // fewer bytes than the record says it has
    foreign,   // another tag: not ours
    newer,     // a later version, which this build does not know
};

// Reads the record from the `size` bytes after the program; flags is 0 unless the answer is read.
ExtensionRead readProgramExtension(const unsigned char* bytes, std::size_t size, std::uint32_t& flags);

} // namespace kuvaro
