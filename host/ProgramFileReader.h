// SPDX-License-Identifier: GPL-2.0-or-later
// Reads the opaque chunk out of a VST 2 program file (".fxp" with "FPCh"), the way a host restores it.
// Threads: any thread (pure reading of bytes).
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace kuvaro::host {

struct ProgramFileChunk {
    std::int32_t pluginId = 0;
    std::string programName;
    std::vector<unsigned char> chunk;
};

// False with error naming the file when it is not such a file, claims more than it holds, or its chunk is
// empty.
bool readProgramFileChunk(const std::string& path, ProgramFileChunk& program, std::string& error);

} // namespace kuvaro::host
