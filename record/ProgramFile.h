// SPDX-License-Identifier: GPL-2.0-or-later
// The program file: the VST 2 program layout with an opaque chunk ("CcnK" / "FPCh"), big-endian header
// fields, followed by the program record unchanged. Pure functions on bytes: any thread.
#pragma once

#include "record/Program.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace kuvaro {

constexpr std::size_t kProgramFileHeaderSize = 60;
constexpr std::size_t kProgramFileNameSize = 28;
constexpr std::size_t kProgramFilePluginIdOffset = 16;
constexpr std::size_t kProgramFileNameOffset = 28;
constexpr std::size_t kProgramFileChunkSizeOffset = 56;
// A chunk larger than this is not a program of ours, whatever its header claims.
constexpr std::uint32_t kMaxProgramFileChunk = 1u << 20;

using ProgramFileHeader = std::array<unsigned char, kProgramFileHeaderSize>;

// The header for a chunk of chunkSize bytes; name is cut at 27 characters.
ProgramFileHeader makeProgramFileHeader(const char* programName, std::uint32_t chunkSize);

std::uint32_t readBigEndian32(const unsigned char* bytes);

// A whole program file for the program: header, then the record.
std::vector<unsigned char> programFileBytes(const Program& program);

// The name with ".fxp" appended unless it already ends so (compared without regard to case).
std::string programFileName(const char* name);

} // namespace kuvaro
