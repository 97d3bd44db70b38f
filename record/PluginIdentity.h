// SPDX-License-Identifier: GPL-2.0-or-later
// What the plug-in is called and how hosts and program files know it. Constants: any thread.
#pragma once

#include "record/FourCharacters.h"
#include "record/PluginVersion.h"

#include <cstdint>

namespace kuvaro {

inline constexpr const char* kProductName = "KUVARO";
inline constexpr const char* kVendorName = "Halvo";
inline constexpr std::int32_t kUniqueId = fourCharacters("KUV1");
// The version hosts are told, as VST 2 plug-ins give it: major × 1000 + minor × 100 + patch (1.0.0 is 1000).
inline constexpr std::int32_t kVendorVersion =
    KUVARO_VERSION_MAJOR * 1000 + KUVARO_VERSION_MINOR * 100 + KUVARO_VERSION_PATCH;

} // namespace kuvaro
