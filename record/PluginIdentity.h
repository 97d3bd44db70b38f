// SPDX-License-Identifier: GPL-2.0-or-later
// What the plug-in is called and how hosts and program files know it. Constants: any thread.
#pragma once

#include "record/FourCharacters.h"

#include <cstdint>

namespace kuvaro {

inline constexpr const char* kProductName = "KUVARO";
inline constexpr const char* kVendorName = "Halvo";
inline constexpr std::int32_t kUniqueId = fourCharacters("KUV1");

} // namespace kuvaro
