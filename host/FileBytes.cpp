// SPDX-License-Identifier: GPL-2.0-or-later
#include "host/FileBytes.h"

#include <cstdint>
#include <fstream>

namespace kuvaro::host {

// Finds the size by seeking to the end, then reads the file in one call.
bool readWholeFile(const std::string& path, std::size_t maxSize, std::vector<unsigned char>& bytes,
                   std::string& error) {
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        error = "cannot open " + path;
        return false;
    }
    in.seekg(0, std::ios::end);
    const std::streamoff size = in.tellg();
    // A file of exactly maxSize bytes passes; checking before the resize keeps an oversized file
    // from costing memory.
    if (size < 0 || static_cast<std::uint64_t>(size) > maxSize) {
        error = path + " is larger than " + std::to_string(maxSize) + " bytes";
        return false;
    }
    in.seekg(0);
    bytes.resize(static_cast<std::size_t>(size));
    // A short read also fails here, with bytes already resized.
    if (!in.read(reinterpret_cast<char*>(bytes.data()), size)) {
        error = "cannot read " + path;
        return false;
    }
    return true;
}

} // namespace kuvaro::host
