// SPDX-License-Identifier: GPL-2.0-or-later
#include "record/ProgramExtension.h"

#include <cstring>

namespace kuvaro {

namespace {

// Builds and parses the small versioned record stored behind the program. The reader assembles
// each integer from single bytes, so its input needs no alignment. Its checks run in order of the
// bytes they need: tag, header, version, then payload length. The flags result is cleared first
// and filled only after every check has passed.
constexpr char kTag[4] = {'K', 'V', 'X', 'T'};
constexpr std::size_t kHeaderBytes = offsetof(ProgramExtension, flags);

std::uint32_t littleEndian32(const unsigned char* at) {
    return static_cast<std::uint32_t>(at[0]) | static_cast<std::uint32_t>(at[1]) << 8 |
           static_cast<std::uint32_t>(at[2]) << 16 | static_cast<std::uint32_t>(at[3]) << 24;
}

} // namespace

ProgramExtension makeProgramExtension(bool followHostTempo) {
    ProgramExtension extension{};
    std::memcpy(extension.tag, kTag, sizeof kTag);
    extension.version = kProgramExtensionVersion;
    // Counts only what follows the size field: 16 - 12 = 4.
    extension.size = sizeof extension - kHeaderBytes;
    extension.flags = followHostTempo ? kFollowHostTempoFlag : 0;
    return extension;
}

ExtensionRead readProgramExtension(const unsigned char* bytes, std::size_t size, std::uint32_t& flags) {
    flags = 0;
    if (bytes == nullptr || size == 0) {
        return ExtensionRead::absent;
    }
    if (size < sizeof kTag) {
        return ExtensionRead::truncated;
    }
    if (std::memcmp(bytes, kTag, sizeof kTag) != 0) {
        return ExtensionRead::foreign;
    }
    if (size < kHeaderBytes) {
        return ExtensionRead::truncated;
    }
    const std::uint32_t version = littleEndian32(bytes + offsetof(ProgramExtension, version));
    const std::uint32_t length = littleEndian32(bytes + offsetof(ProgramExtension, size));
    if (version == 0) {
        return ExtensionRead::foreign;
    }
    // Tested before the length, so a later version is reported as newer whatever length it
    // carries.
    if (version > kProgramExtensionVersion) {
        return ExtensionRead::newer;
    }
    // At least 12 bytes are present here, so the subtraction cannot wrap. With 16 bytes given, a
    // length of 8 exceeds the 4 left and is truncated.
    if (length < sizeof flags || length > size - kHeaderBytes) {
        return ExtensionRead::truncated;
    }
    flags = littleEndian32(bytes + kHeaderBytes);
    return ExtensionRead::read;
}

} // namespace kuvaro
