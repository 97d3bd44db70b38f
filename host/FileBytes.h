// SPDX-License-Identifier: GPL-2.0-or-later
// Threads: CT, any of the host's threads; no shared state.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

namespace kuvaro::host {

// A file's whole contents, refused beyond maxSize bytes; on failure error names the file and the reason.
bool readWholeFile(const std::string& path, std::size_t maxSize, std::vector<unsigned char>& bytes,
                   std::string& error);

} // namespace kuvaro::host
